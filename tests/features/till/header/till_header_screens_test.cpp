#include <gtest/gtest.h>

#include "tests/features/till/till_header_world.hpp"

namespace tamberlo::testing {
namespace {

struct ToneCase {
  const char* name;
  uint32_t dot;
};

// The header in each tone of its dots, at both tool sizes, for review.
class TillHeaderScreensTest : public ::testing::TestWithParam<QSize> {};

TEST_P(TillHeaderScreensTest, EachToneAtThisToolSize) {
  const QSize size = GetParam();
  const bool desktop = size.width() >= 900;
  const int tool = desktop ? 56 : 44;
  const ToneCase tones[] = {{"grey", 0xFF6B7280}, {"amber", 0xFFB45309}, {"red", 0xFFB91C1C}, {"green", 0xFF15803D}};
  for (const auto& tone : tones) {
    TillHeaderWorld world(size);
    const std::string name = tone.name;
    Promise<bool> readiness;
    Promise<PrinterProbeResult> hanging;
    world.header.devices = tillDeviceProbes(world.hub);
    world.header.devices.printer = [&](const PrinterDeviceConfig&) {
      if (name == "amber") return hanging.future();
      return Future<PrinterProbeResult>::value(
          {name == "red" ? PrinterLinkStatus::offline : PrinterLinkStatus::online, "probe"});
    };
    world.header.sync.ensureAppCheckReady = [&] { return readiness.future(); };
    if (name != "grey") {
      ShopSettings settings = world.hub.shopSettingsProvider.value();
      settings.slipPrinter.device.enabled = true;
      settings.slipPrinter.device.host = "10.0.0.9";
      world.hub.shopSettingsProvider.set(settings);
    }
    if (name == "red") world.waitingBill("s1");
    if (name == "green") world.hub.tillSyncUiProvider.set({TillSyncPhase::ok, world.clock.now()});
    world.mountHeader();
    if (name == "amber") world.press(world.syncTool());
    for (const char* key :
         {"sale_header_devices", "sale_header_customer_display", "sale_header_sales_history", "sale_header_sync"}) {
      QWidget* button = world.page->findChild<QWidget*>(key);
      ASSERT_NE(button, nullptr) << key;
      EXPECT_EQ(button->size(), QSize(tool, tool)) << key;
    }
    if (name != "grey") {
      EXPECT_EQ(world.dot("sale_header_sync_status").rgba(), tone.dot) << name;
      EXPECT_EQ(world.dot("sale_header_devices_status").rgba(), tone.dot) << name;
    }
    QWidget* bar = world.page->findChild<QWidget*>(desktop ? "sale_header_red_bar" : "mobile_modern_header");
    ASSERT_NE(bar, nullptr);
    world.harness.savePng(bar, QString("till_header_%1_%2").arg(tool).arg(tone.name));
    readiness.setValue(false);
    hanging.setValue({});
    world.harness.settle();
  }
}

INSTANTIATE_TEST_SUITE_P(ToolSizes, TillHeaderScreensTest, ::testing::Values(QSize(1280, 720), QSize(700, 800)));

}  // namespace
}  // namespace tamberlo::testing
