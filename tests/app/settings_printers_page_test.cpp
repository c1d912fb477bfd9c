/*
 * Runs the printers page inside a simulated app and checks what it shows, what it stores and where
 * its routes lead. PrintersPageTest holds a world with hub, stores and clock plus a fake card
 * reader. A typical test signs in, adjusts the shop settings, opens the page, clicks widgets by
 * object name and then reads the stored record back. Sign-in and settings come before the page is
 * opened, except where a test checks that an open page follows a change. Time limits are crossed
 * by advancing the harness clock. The last tests save pictures of the page and the slip preview.
 */
#include "features/admin/settings/devices/settings_printers_page.hpp"

#include <gtest/gtest.h>

#include <QScrollArea>

#include "core/demo_shop.hpp"
#include "features/admin/settings/devices/settings_printer_section_card.hpp"
#include "features/admin/settings/devices/slip_preview_card.hpp"
#include "services/reports/report_date_time.hpp"
#include "tests/support/fake_pcsc.hpp"
#include "tests/support/printers_page_world.hpp"
#include "tests/support/unanswered_printer_socket.hpp"
#include "ui/app_bar/pos_app_bar_icon_button.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/text/elided_label.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

using testing::PrintersPageWorld;

class PrintersPageTest : public ::testing::Test {
 protected:
  // The fake reader is handed to the hub before any test body runs, so it is in place by the time
  // a page is opened.
  void SetUp() override { world.hub.usePcsc(pcsc); }

  // Uses EXPECT_TRUE because gtest's ASSERT macros only work in functions returning void. The
  // result can therefore be null after a failure, and the test goes on.
  SettingsPrintersPage* openDevicePage() {
    world.open("/admin/settings/printers");
    SettingsPrintersPage* page = world.page();
    EXPECT_TRUE(page);
    return page;
  }
  // The ASSERT leaves only this helper: with a missing widget the test is marked as failed but
  // continues with its next line.
  void click(const char* name) {
    QWidget* widget = world.visible<QWidget>(name);
    ASSERT_TRUE(widget) << name;
    world.harness.click(widget);
    world.settleFor(5);
  }
  // Gives nullopt both when no record exists and when the load has not finished after settling. It
  // reads the record of kShop only, so tests for another shop have to load for themselves.
  std::optional<ShopPrinterSettings> stored() {
    auto loaded = world.printers.load(PrintersPageWorld::kShop);
    world.settleFor(5);
    return loaded.isDone() ? loaded.get() : std::nullopt;
  }
  int storedTillCode() {
    auto code = world.stations.load();
    world.settleFor(5);
    return code.get();
  }

  // Declared before world, so it is constructed first and destroyed last.
  std::shared_ptr<testing::FakePcsc> pcsc = std::make_shared<testing::FakePcsc>();
  PrintersPageWorld world;
};

TEST_F(PrintersPageTest, RoutesOpenBothModesAndACashierLandsOnTheTill) {
  world.signIn();
  SettingsPrintersPage* device = openDevicePage();
  ASSERT_TRUE(device);
  EXPECT_FALSE(device->stickerOnly());
  EXPECT_TRUE(device->findChild<PosChromeAppBar*>()->titleLabel()->text() == "อุปกรณ์เชื่อมต่อ");
  world.harness.click(device->findChild<PosChromeAppBar*>()->backButton()->button());
  world.settleFor(2);
  EXPECT_EQ(world.locations.back(), "/admin/settings");

  world.open("/admin/price-tags/printer");
  ASSERT_TRUE(world.page());
  EXPECT_TRUE(world.page()->stickerOnly());

  world.signIn(PrintersPageWorld::kShop, StaffRole::cashier);
  // Starts from the full set and takes out the settings permission alone, so no other missing
  // right can explain the redirect.
  StaffPermissionSet withoutSettings = allStaffPermissions();
  withoutSettings.erase(StaffPermission::settings);
  world.hub.staffPermissionsProvider().set(withoutSettings);
  world.open("/admin/settings/printers");
  // The settings path was requested, but the resolved location is the till: the route guard
  // replaced it.
  EXPECT_EQ(world.resolved->location.path, "/till");
}

TEST_F(PrintersPageTest, TheTillCodeIsStoredClampedAndShownInTwoDigits) {
  world.signIn();
  struct Case {
    const char* typed;
    int stored;
    const char* shown;
  };
  // The 7 goes first so that the following 0 has to change the stored code: 7 becomes 1, shown as
  // 01. Empty text and letters end at 1 as well, while 42 passes through unchanged.
  const Case cases[] = {{"7", 7, "07"}, {"0", 1, "01"},  {"00", 1, "01"},
                        {"", 1, "01"},  {"ab", 1, "01"}, {"42", 42, "42"}};
  SettingsPrintersPage* page = openDevicePage();
  ASSERT_NE(page->tillCodeField()->text(), "…");
  for (const auto& c : cases) {
    world.type(page->tillCodeField(), c.typed);
    click("printersSave");
    EXPECT_EQ(page->tillCodeField()->text(), c.shown) << c.typed;
    EXPECT_EQ(storedTillCode(), c.stored) << c.typed;
  }
}

TEST_F(PrintersPageTest, ANonOwnerKeepsTheShopsTaxFlag) {
  world.signIn(PrintersPageWorld::kShop, StaffRole::cashier);
  // Starts at false so that the later switch to true is a visible change.
  world.useSettings(world.hub.shopSettingsProvider.value().copyWith({.printTaxOnSlip = false}));
  openDevicePage();
  auto* tax = world.visible<QCheckBox>("slipTaxSwitch");
  ASSERT_TRUE(tax);
  EXPECT_FALSE(tax->isEnabled());
  EXPECT_FALSE(tax->isChecked());
  // The shop's flag changes while the page is open: the switch follows.
  world.useSettings(world.hub.shopSettingsProvider.value().copyWith({.printTaxOnSlip = true}));
  world.settleFor(2);
  EXPECT_TRUE(tax->isChecked());
  click("printersSave");
  ASSERT_FALSE(world.persisted.empty());
  // The saved flag is the shop's current one, true, and not the false that was there when the page
  // opened. A page that kept its first copy would undo the shop's change here.
  EXPECT_TRUE(world.persisted.back().printTaxOnSlip);
}

TEST_F(PrintersPageTest, TheDemoShopsDrawerStaysOff) {
  world.signIn(std::string(DemoShop::kShopCode));
  // The shop's settings ask for the drawer to open, so the unchecked switch below must come from
  // the demo shop's rule and not from a default.
  world.useSettings(world.hub.shopSettingsProvider.value().copyWith(
      {.slipPrinter = SlipPrinterConfig{}.copyWith({.openDrawerOnPrint = true})}));
  SettingsPrintersPage* page = openDevicePage();
  EXPECT_TRUE(page->demoCard()->isVisible());
  auto* drawer = world.visible<QCheckBox>("slipDrawerSwitch");
  ASSERT_TRUE(drawer);
  EXPECT_FALSE(drawer->isChecked());
  EXPECT_FALSE(drawer->isEnabled());
  click("printersSave");
  // Loads directly because stored() reads the record of kShop, not of the demo shop.
  auto loaded = world.printers.load(std::string(DemoShop::kShopCode));
  world.settleFor(5);
  ASSERT_TRUE(loaded.get());
  EXPECT_FALSE(loaded.get()->slip.openDrawerOnPrint);
}

TEST_F(PrintersPageTest, TheSavedNoticeWaitsForThePrinterRecord) {
  world.signIn();
  SettingsPrintersPage* page = openDevicePage();
  click("slipPaper_mm80");
  EXPECT_EQ(page->slipPreview()->paper()->width(), 300) << "the preview follows before any save";
  click("printersSave");
  EXPECT_EQ(world.noticeText(), "บันทึกของเครื่องนี้แล้ว · กระดาษ 80 มม. · อ่านบัตร ปิดใช้งาน");
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->slip.paperSize, SlipPaperSize::mm80);

  // A refused write says so and keeps what is on the page.
  world.harness.notices().hideCurrentSnackBar();
  // From here the fake preferences reject the printer record, so the next save fails after the
  // page has already changed.
  world.preferences.refusePrinterRecord = true;
  click("slipFont_xlarge");
  click("printersSave");
  EXPECT_EQ(world.noticeText(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  EXPECT_TRUE(world.visible<PosChip>("slipFont_xlarge")->isChecked());
  // The record still has the normal font from the first save, although the page keeps showing
  // xlarge.
  EXPECT_EQ(stored()->slip.fontScale, SlipFontScale::normal);
}

TEST_F(PrintersPageTest, ADeviceSaveLeavesTheStickerPrinterAndSurvivesARestart) {
  world.signIn();
  // Gives the sticker printer settings that this page does not edit in device mode; the save has
  // to carry them into the record unchanged.
  StickerPrinterConfig sticker;
  sticker.language = StickerPrinterLanguage::tspl;
  sticker.printWidthMm = 58;
  world.useSettings(world.hub.shopSettingsProvider.value().copyWith({.stickerPrinter = sticker}));
  SettingsPrintersPage* page = openDevicePage();
  click("printerEnabled");
  world.type(page->slipHostField(), "192.168.1.77");
  world.type(page->idCardNameField(), "ACS ACR39U");
  click("printersSave");
  // A second store over the same preferences stands for the restarted program. What it loads must
  // come from the written record, not from anything the first store holds in memory.
  ShopPrinterSettingsStore restarted(world.preferences, world.cloud.a.fence, world.deviceScope, world.logger);
  auto loaded = restarted.load(PrintersPageWorld::kShop);
  world.settleFor(5);
  ASSERT_TRUE(loaded.get());
  EXPECT_EQ(loaded.get()->slip.device.host, "192.168.1.77");
  EXPECT_EQ(loaded.get()->idCardReader.device.deviceName, "ACS ACR39U");
  EXPECT_EQ(loaded.get()->sticker.language, StickerPrinterLanguage::tspl);
  EXPECT_EQ(loaded.get()->sticker.printWidthMm, 58);
}

TEST_F(PrintersPageTest, SlipChecksEndByTheProbeOrAfterTenSeconds) {
  testing::UnansweredPrinterSockets printers;
  world.hub.usePrinterSockets(printers.factory());
  world.signIn();
  // Enabled but without a host, so the first check stops at the message asking for one and never
  // gets as far as waiting for a socket.
  PrinterDeviceConfig lan;
  lan.enabled = true;
  world.useSettings(
      world.hub.shopSettingsProvider.value().copyWith({.slipPrinter = SlipPrinterConfig{}.copyWith({.device = lan})}));
  SettingsPrintersPage* page = openDevicePage();
  click("printerCheck");
  EXPECT_EQ(page->slipCard()->statusText()->text(), "กรุณาระบุ IP หรือชื่อโฮสต์");

  world.type(page->slipHostField(), "192.168.1.50");
  // Clicks through the harness and not through click(), which would settle the world before the
  // measured time begins.
  world.harness.click(page->slipCard()->checkButton());
  // The two steps straddle the ten second limit: at 9.9 s the check is still running and its
  // button is disabled, at 10.1 s it has timed out.
  world.harness.advance(std::chrono::milliseconds(9900));
  EXPECT_EQ(page->slipCard()->statusText()->text(), "กำลังตรวจสอบ…");
  EXPECT_FALSE(page->slipCard()->checkButton()->isEnabled());
  world.harness.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(page->slipCard()->statusText()->text(), "หมดเวลาตรวจสลิป — เสียบ USB / ตรวจ IP แล้วกดเช็คอีกครั้ง");
}

TEST_F(PrintersPageTest, TheReaderSectionChecksAndReadsThroughTheService) {
  world.signIn();
  pcsc->readers = {"ACS ACR39U 00 00"};
  openDevicePage();
  click("idCardEnabled");
  click("idCardCheck");
  // The service's answer does not arrive within the click, so the loop is turned until the status
  // text changes.
  ASSERT_TRUE(world.runUntil([&] { return world.page()->idCardStatus()->text().startsWith("พบเครื่อง"); }));
  EXPECT_EQ(world.page()->idCardStatus()->text(), "พบเครื่องอ่าน Smart Card · ACS ACR39U 00 00");

  // A reader that never answers: the test read gives up after 75 s of the loop's time.
  pcsc->holdsCard = true;
  click("idCardTestRead");
  EXPECT_EQ(world.page()->idCardStatus()->text(), "กำลังอ่านบัตร… เสียบบัตรประชาชนให้แน่น");
  // Waits until the fake has received something, so the read is really under way before the clock
  // jumps. The list is looked at under the fake's lock.
  ASSERT_TRUE(world.runUntil([&] { return pcsc->locked([&] { return !pcsc->sent.empty(); }); }));
  // 74 s leaves the read running with its button disabled; 2 s more makes 76 s, past the limit of
  // 75 s.
  world.harness.advance(std::chrono::seconds(74));
  EXPECT_FALSE(world.visible<QWidget>("idCardTestRead")->isEnabled());
  world.harness.advance(std::chrono::seconds(2));
  EXPECT_EQ(world.page()->idCardStatus()->text(), "หมดเวลาอ่านบัตร — เสียบบัตรให้แน่น หรือถอดสายแล้วเสียบใหม่");
  EXPECT_EQ(world.noticeText(), "หมดเวลาอ่านบัตร — เสียบบัตรให้แน่น หรือถอดสายแล้วเสียบใหม่");
  EXPECT_TRUE(world.visible<QWidget>("idCardTestRead")->isEnabled());
  // Releases the held card so that the pending read can end before the fixture is torn down.
  pcsc->letCardAnswer();
}

TEST_F(PrintersPageTest, ADemoShopsReaderListOnlyLogs) {
  world.signIn(std::string(DemoShop::kShopCode));
  openDevicePage();
  click("idCardScan");
  world.settleFor(5);
  EXPECT_TRUE(world.noticeText().isEmpty());
  EXPECT_TRUE(world.visible<QWidget>("idCardScan")->isEnabled());
}

TEST(SlipPreviewCardTest, SampleLinesAndSizes) {
  // This test has no fixture, and Qt needs its application object before the first widget is
  // built.
  testing::testApplication();
  FixedClock clock(DateTime::local(2026, 9, 20, 14, 5, 0));
  SlipPreviewCard card(clock);
  // Each field aims at one fallback: a blank name gives the TAMBERLO heading, an empty footer
  // gives the standard thanks, and the tax id is left out because its flag is off.
  card.present({.shopName = " ", .taxId = "0105551234567", .footer = "", .printTaxId = false});
  const QStringList lines = card.lines();
  EXPECT_EQ(lines.front(), "TAMBERLO");
  EXPECT_EQ(lines.back(), "ขอบคุณที่อุดหนุน");
  EXPECT_FALSE(lines.join("\n").contains("เลขผู้เสียภาษี"));
  EXPECT_TRUE(lines.contains(qs("วันที่ " + reportDateTime(clock.now()))));
  // The bar separates the left text from the right-aligned amount. The items add up to 30 + 10.50
  // + 24 = 64.50, and 100 in cash leaves 35.50 in change.
  for (const char* row : {"โค้กกระป๋อง 325 มล. 2 x 15|30", "น้ำดื่ม 600 มล. 1 x 10.50|10.50", "มาม่าต้มยำกุ้ง 3 x 8|24",
                          "รวม|64.50", "VAT 7%|4.13", "สุทธิ|64.50", "เงินสด|100", "เงินทอน|35.50"}) {
    EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row;
  }
  EXPECT_DOUBLE_EQ(SlipPreviewCard::fontPixels(11, SlipFontScale::small), 10);
  // 17 grows by 1.35 to 22.95, whereas 26 stays at 26 on the next line; the same factor would have
  // made it 35.1.
  EXPECT_DOUBLE_EQ(SlipPreviewCard::fontPixels(17, SlipFontScale::xlarge), 22.95);
  EXPECT_DOUBLE_EQ(SlipPreviewCard::fontPixels(26, SlipFontScale::xlarge), 26);
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

// The pages as a user sees them, for review in the screenshots folder.
TEST(SettingsPrintersScreens, BothModesAtPhoneAndDesktopSizes) {
  for (const QSize size : {QSize(390, 844), QSize(1280, 720)}) {
    const QString suffix = QString("_%1x%2").arg(size.width()).arg(size.height());
    // A new world for each window size, so no settings or pages carry over from the previous one.
    testing::PrintersPageWorld world(size);
    world.signIn();
    world.useSettings(world.hub.shopSettingsProvider.value().copyWith(
        {.shopName = "ร้านป้าแดง", .address = "12 ถ.สุขุมวิท กรุงเทพฯ", .phone = "081-222-3333", .taxId = "0105551234567"}));
    // Alone, as the page shows outside the stand-in hub.
    for (const bool stickerOnly : {false, true}) {
      while (world.harness.navigator().depth() > 0) world.harness.navigator().remove(world.harness.navigator().top());
      // The navigator has been emptied first, so page() finds the page mounted here and not the
      // one from the previous mode.
      world.harness.mount(world.builder(stickerOnly)(RouteMatch{}, [](const std::string&) {}));
      world.settleFor(5);
      const QString name = stickerOnly ? "sticker_printer" : "settings_printers";
      world.harness.savePng(name + suffix);
      // The window picture shows only what fits the screen; saving the scroll area's inner widget
      // captures the whole length of the page.
      auto* scroll = qobject_cast<QScrollArea*>(world.page()->body());
      world.harness.savePng(scroll->widget(), name + "_full" + suffix);
    }
  }
}

TEST(SettingsPrintersScreens, SlipPreviewAtBothPaperWidths) {
  testing::PrintersPageWorld world(QSize(390, 844));
  world.signIn();
  // Calls the route's builder directly with an empty match and a navigation callback that does
  // nothing, so no router is involved.
  world.harness.mount(world.builder(false)(RouteMatch{}, [](const std::string&) {}));
  world.settleFor(5);
  SettingsPrintersPage* page = world.page();
  ASSERT_TRUE(page);
  world.harness.savePng(page->slipPreview(), "slip_preview_58");
  world.harness.click(world.visible<QWidget>("slipPaper_mm80"));
  world.settleFor(3);
  world.harness.savePng(page->slipPreview(), "slip_preview_80");
}

}  // namespace
}  // namespace tamberlo
