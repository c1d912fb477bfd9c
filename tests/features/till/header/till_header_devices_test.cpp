/*
 * Tests the devices button in the till header and its dialog: the dot's colour, the tooltip, the
 * tiles, the timing of the checks and the count of bills waiting to sync. A test first sets the
 * shop's devices and, where needed, replaces the probes, then mounts the header, which starts a
 * check of the enabled devices. The results come back as futures and end up in the button's rows,
 * where 0 is the slip printer and 1 the sticker printer.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QToolButton>

#include "tests/features/till/till_header_world.hpp"

namespace tamberlo::testing {
namespace {

using namespace std::chrono_literals;

// On the dot, amber means a check is running, green that the enabled devices answered, red that
// one did not, and grey that none is enabled.
constexpr uint32_t kAmber = 0xFFB45309, kGreen = 0xFF15803D, kRed = 0xFFB91C1C, kGrey = 0xFF6B7280;

PrinterDeviceConfig lan(const std::string& host, int port) {
  PrinterDeviceConfig device;
  device.enabled = true;
  device.host = host;
  device.port = port;
  return device;
}

class TillDevicesTest : public ::testing::Test {
 protected:
  // Changes a copy and sets it as a whole, so the provider gets a new value. The tests call this
  // before mounting, so the first check already sees the device.
  void settings(const std::function<void(ShopSettings&)>& change) {
    ShopSettings next = world.hub.shopSettingsProvider.value();
    change(next);
    world.hub.shopSettingsProvider.set(next);
  }
  StatusHeaderButton* mount() {
    world.mountHeader();
    return world.devicesTool();
  }
  QColor devicesDot() { return world.dot("sale_header_devices_status"); }
  // Runs Qt's events until the refresh has ended, for probes on real sockets.
  void untilChecked(StatusHeaderButton* button) {
    // Measured on the real clock, because a socket does not follow the world's advanced time. The
    // limit of 10 s lets a stuck probe fail the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (button->checking() && std::chrono::steady_clock::now() < deadline) world.harness.settle();
  }
  // Gives the texts of the tile's labels without the empty ones; the tests read the status at
  // index 1. With no such tile the list is empty, and value(1) then yields an empty string, not a
  // crash.
  QStringList tileLines(int index) {
    QStringList lines;
    if (auto* tile = world.dialog(qPrintable(QString("device_status_tile_%1").arg(index)))) {
      for (auto* label : tile->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) lines << label->text();
      }
    }
    return lines;
  }

  TillHeaderWorld world;
};

TEST_F(TillDevicesTest, AllDisabledIsGreyWithThreeDisabledTiles) {
  int probes = 0;
  // Takes auto because the probes receive different config types. It would answer online, so a
  // disabled device that was probed by mistake would show in the count.
  auto counted = [&probes](auto) {
    ++probes;
    return Future<PrinterProbeResult>::value({PrinterLinkStatus::online, "ok"});
  };
  world.header.devices =
      TillDeviceProbes{.printer = counted, .niimbot = counted, .bluetoothSticker = counted, .cardReader = counted};
  StatusHeaderButton* devices = mount();
  EXPECT_EQ(devices->toolTip(), "สถานะอุปกรณ์ · ยังไม่ได้เปิดเครื่องพิมพ์/อ่านบัตร");
  EXPECT_EQ(devicesDot().rgba(), kGrey);
  world.press(devices);
  ASSERT_NE(world.dialog("device_status_dialog"), nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tileLines(i).value(1), "ปิดใช้งาน — ตั้งค่าได้ที่ อุปกรณ์เชื่อมต่อ") << i;
    EXPECT_EQ(
        world.dialog(qPrintable(QString("device_status_tile_%1").arg(i)))->property("tone").value<QColor>().rgba(),
        kGrey);
  }
  EXPECT_EQ(world.dialog<QLabel>("device_status_pending")->text(), "บิลรอซิงค์: ไม่มี");
  world.harness.savePng("till_device_status_dialog_off");
  world.press(world.dialog<QPushButton>("device_status_admin"));
  world.harness.advance(1s);
  EXPECT_EQ(world.pushed, std::vector<std::string>{"/admin"});
  EXPECT_EQ(probes, 0);
}

TEST_F(TillDevicesTest, ASlipPrinterOnALoopbackListenerIsGreen) {
  QTcpServer printer;
  // With no port given the system picks a free one, which is then read back for the printer's
  // settings.
  ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
  settings([&](ShopSettings& s) { s.slipPrinter.device = lan("127.0.0.1", printer.serverPort()); });
  StatusHeaderButton* devices = mount();
  untilChecked(devices);
  EXPECT_EQ(devices->rows()[0].result.status, PrinterLinkStatus::online);
  EXPECT_EQ(devices->toolTip(), "สถานะอุปกรณ์ · เชื่อมต่อครบ 1 เครื่อง");
  EXPECT_EQ(devicesDot().rgba(), kGreen);
  world.harness.savePng("till_header_green_devices");
}

TEST_F(TillDevicesTest, AProbeThatNeverAnswersIsRedAfterFiveSeconds) {
  // Starts from the regular probes and replaces just the one under test.
  world.header.devices = tillDeviceProbes(world.hub);
  world.header.devices.bluetoothSticker = [](const StickerPrinterConfig&) {
    // The promise is gone as soon as this returns, so nothing can ever complete the future and
    // only the time limit ends the check.
    return Promise<PrinterProbeResult>().future();
  };
  settings([](ShopSettings& s) {
    s.stickerPrinter.device = lan("", 0).copyWith({.linkType = PrinterLinkType::bluetooth, .deviceName = "XP-365"});
    s.stickerPrinter.bluetoothDriver = StickerBluetoothDriver::ble;
  });
  StatusHeaderButton* devices = mount();
  EXPECT_TRUE(devices->checking());
  EXPECT_EQ(devicesDot().rgba(), kAmber);
  EXPECT_EQ(devices->toolTip(), "กำลังตรวจอุปกรณ์…");
  world.harness.savePng("till_header_amber");
  // The dialog opens at once, in the checking state.
  world.press(devices);
  ASSERT_NE(world.dialog("device_status_dialog"), nullptr);
  EXPECT_FALSE(world.dialog<QToolButton>("device_status_recheck")->isEnabled());
  EXPECT_TRUE(world.dialog("device_status_checking")->isVisible());
  // Stops 10 ms short of the limit and then steps onto it, so both a shorter and a longer limit
  // would fail.
  world.advance(4'990);
  EXPECT_TRUE(devices->checking());
  world.advance(10);
  EXPECT_FALSE(devices->checking());
  EXPECT_EQ(devices->rows()[1].result, (PrinterProbeResult{PrinterLinkStatus::offline, "หมดเวลาตรวจการเชื่อมต่อ"}));
  EXPECT_EQ(devices->toolTip(), "สถานะอุปกรณ์ · มี 1 เครื่องที่ไม่พร้อม");
  EXPECT_EQ(devicesDot().rgba(), kRed);
  EXPECT_EQ(tileLines(1).value(1), "หมดเวลาตรวจการเชื่อมต่อ");
  EXPECT_TRUE(world.dialog<QToolButton>("device_status_recheck")->isEnabled());
  world.harness.savePng("till_device_status_dialog_red");
}

TEST_F(TillDevicesTest, RefreshesEveryTwentySecondsNeverTwoAtOnce) {
  int calls = 0;
  std::vector<Promise<PrinterProbeResult>> answers;
  world.header.devices = tillDeviceProbes(world.hub);
  world.header.devices.printer = [&](const PrinterDeviceConfig&) {
    ++calls;
    answers.emplace_back();
    return answers.back().future();
  };
  settings([](ShopSettings& s) { s.slipPrinter.device = lan("10.0.0.9", 9100); });
  StatusHeaderButton* devices = mount();
  // Later counts are compared with the number of calls after mounting, so the test does not depend
  // on how many that takes.
  const int started = calls;
  ASSERT_TRUE(devices->checking());
  world.press(devices);  // a tap while a refresh runs starts none
  EXPECT_EQ(calls, started);
  // The running check has to end first, as an unanswered one would keep the next refresh from
  // being seen on its own.
  for (auto& answer : answers) answer.setValue({PrinterLinkStatus::online, "ok"});
  world.harness.settle();
  EXPECT_FALSE(devices->checking());
  world.advance(20'000);
  EXPECT_EQ(calls, started + 1);
}

TEST_F(TillDevicesTest, PendingBillsCountRealShopsOnly) {
  world.waitingBill("s1");
  world.waitingBill("s2");
  // The bill of store_demo is left out: three are waiting, and the dialog says 2.
  world.waitingBill("d1", "store_demo");
  world.press(mount());
  EXPECT_EQ(world.dialog<QLabel>("device_status_pending")->text(), "บิลรอซิงค์: 2 รายการ");
  EXPECT_EQ(world.dialog<QLabel>("device_status_pending")->palette().color(QPalette::WindowText),
            QColor::fromRgba(0xFFB45309));
}

TEST_F(TillDevicesTest, ResultsAfterTheButtonHasGoneAreDropped) {
  Promise<PrinterProbeResult> answer;
  world.header.devices = tillDeviceProbes(world.hub);
  world.header.devices.printer = [&](const PrinterDeviceConfig&) { return answer.future(); };
  settings([](ShopSettings& s) { s.slipPrinter.device = lan("10.0.0.9", 9100); });
  mount();
  // Removes the page, and the button with it, while the probe is still unanswered.
  world.harness.navigator().remove(world.harness.navigator().top());
  world.harness.settle();
  answer.setValue({PrinterLinkStatus::online, "ok"});
  // Long enough to pass both the 5 s limit and the 20 s refresh, so a timer that outlived the
  // button would fire here. The test passes if nothing crashes.
  world.advance(25'000);
  SUCCEED();
}

}  // namespace
}  // namespace tamberlo::testing
