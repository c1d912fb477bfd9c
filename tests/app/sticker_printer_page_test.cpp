/*
 * Drives the label printer part of the printers page through its own widgets, then tests the
 * language change rule directly on config values. The fixture puts a sticker config into the shop
 * settings, opens the page and reads back status texts, notices and stored settings. A real
 * listener on the loopback stands for a printer that answers, and a fake socket factory for one
 * that does not.
 */
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <limits>

#include "features/admin/settings/devices/settings_printer_section_card.hpp"
#include "features/admin/settings/devices/sticker_direct_options.hpp"
#include "features/admin/settings/devices/sticker_printer_section.hpp"
#include "tests/support/printers_page_world.hpp"
#include "tests/support/unanswered_printer_socket.hpp"

namespace tamberlo {
namespace {

using testing::PrintersPageWorld;

// A label printer on the loopback: takes connections and keeps the bytes.
class LoopbackLabelPrinter {
 public:
  // No port is given to listen, so the system picks a free one and tests must ask port() for it.
  // One signal may cover several waiting connections, hence the loop that takes them until none is
  // left.
  LoopbackLabelPrinter() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Bytes can arrive in pieces and all connections append to the same buffer, so a test
        // waits for a marker in it instead of reading it once.
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { received += socket->readAll(); });
      }
    });
  }
  int port() const { return server_.serverPort(); }
  QByteArray received;

 private:
  // Declared after the buffer, so the server and the sockets it owns are destroyed while the
  // buffer they write to still exists.
  QTcpServer server_;
};

class StickerPageTest : public ::testing::Test {
 protected:
  // The settings go in before the page opens. Only the sticker part of the current settings is
  // replaced, so a slip printer set earlier by a test survives.
  StickerPrinterSection* openWith(StickerPrinterConfig sticker) {
    world.signIn();
    world.useSettings(world.hub.shopSettingsProvider.value().copyWith({.stickerPrinter = sticker}));
    world.open("/admin/price-tags/printer");
    return world.page()->stickerSection();
  }
  // A config that passes the width check: a 40 mm label under a 104 mm head. Tests change one
  // field of it to get their own case.
  static StickerPrinterConfig lanSticker(int port, StickerPrinterLanguage language = StickerPrinterLanguage::tspl) {
    PrinterDeviceConfig device;
    device.enabled = true;
    device.host = "127.0.0.1";
    device.port = port;
    return StickerPrinterConfig{}.copyWith(
        {.labelSize = StickerLabelSize::mm40x30, .device = device, .language = language, .printWidthMm = 104});
  }
  QString status(StickerPrinterSection* section) { return section->card()->statusText()->text(); }
  // A missing widget ends only this helper, not the calling test, which goes on to its own
  // expectations with the failure already reported.
  void click(const char* name) {
    QWidget* widget = world.visible<QWidget>(name);
    ASSERT_TRUE(widget) << name;
    world.harness.click(widget);
    world.settleFor(3);
  }
  // Reads through the store and not from the page; the result is empty when nothing was saved for
  // the shop.
  std::optional<ShopPrinterSettings> stored() {
    auto loaded = world.printers.load(PrintersPageWorld::kShop);
    world.settleFor(3);
    return loaded.get();
  }

  PrintersPageWorld world{QSize(390, 844)};
};

TEST_F(StickerPageTest, ACheckReachesTheListenerAndATypedCharacterResetsIt) {
  LoopbackLabelPrinter printer;
  StickerPrinterSection* section = openWith(lanSticker(printer.port()));
  world.harness.click(section->card()->checkButton());
  // The status starts with this word while the check is running, so any other start means a result
  // has come.
  ASSERT_TRUE(world.runUntil([&] { return !status(section).startsWith("กำลัง"); }));
  EXPECT_EQ(status(section),
            QString("เชื่อมต่อ LAN ได้ · 127.0.0.1:%1 · เช็คการเชื่อมต่อเท่านั้น ต้องทดสอบพิมพ์ด้วย").arg(printer.port()));
  world.harness.click(section->hostField());
  // One more character makes another address, so the earlier result no longer holds and the status
  // asks for a new check and test print.
  QTest::keyClicks(section->hostField(), "1");
  EXPECT_EQ(status(section), "เปลี่ยนการเชื่อมต่อแล้ว · เช็คและทดสอบพิมพ์อีกครั้ง");
}

TEST_F(StickerPageTest, ACheckWithoutAnAnswerEndsAfterTenSeconds) {
  testing::UnansweredPrinterSockets printers;
  world.hub.usePrinterSockets(printers.factory());
  StickerPrinterSection* section = openWith(lanSticker(9100));
  world.harness.click(section->card()->checkButton());
  // The limit is bracketed from both sides: still checking at 9.9 seconds, timed out at 10.1.
  world.harness.advance(std::chrono::milliseconds(9900));
  EXPECT_EQ(status(section), "กำลังตรวจสอบ…");
  world.harness.advance(std::chrono::milliseconds(200));
  EXPECT_EQ(status(section),
            "หมดเวลาตรวจสติ๊กเกอร์ — เสียบ USB / ตรวจ IP แล้วกดเช็คอีกครั้ง"
            " · เช็คการเชื่อมต่อเท่านั้น ต้องทดสอบพิมพ์ด้วย");
}

TEST_F(StickerPageTest, ADirectTestPrintReachesTheLabelPrinter) {
  LoopbackLabelPrinter printer;
  openWith(lanSticker(printer.port()));
  click("sticker_direct_test_print");
  ASSERT_TRUE(world.runUntil([&] { return world.noticeText().startsWith("ส่งป้ายทดสอบ"); }))
      << world.noticeText().toStdString();
  EXPECT_EQ(world.noticeText(), "ส่งป้ายทดสอบแล้ว · ตรวจข้อความ บาร์โค้ด และการหยุดตรงป้ายที่เครื่องพิมพ์");
  // The notice and the bytes reach the test separately, so the last command is waited for on its
  // own before the start of the data is examined.
  ASSERT_TRUE(world.runUntil([&] { return printer.received.contains("PRINT"); }));
  EXPECT_TRUE(printer.received.startsWith("SIZE 40"));
}

TEST_F(StickerPageTest, AHeadNarrowerThanTheLabelStopsTheTestPrintAndTheSave) {
  LoopbackLabelPrinter printer;
  StickerPrinterConfig narrow = lanSticker(printer.port());
  // The label is 40 mm wide, so a 30 mm head cannot cover it.
  narrow.printWidthMm = 30;
  openWith(narrow);
  const QString tooWide = "ป้ายกว้างกว่าหัวพิมพ์ — ตรวจขนาดป้ายและความกว้างหัวพิมพ์";
  click("sticker_direct_test_print");
  ASSERT_TRUE(world.runUntil([&] { return !world.noticeText().isEmpty(); }));
  EXPECT_EQ(world.noticeText(), tooWide);
  // The save is expected to show the same text, so the first notice is taken away to keep it from
  // passing for the second.
  world.harness.notices().hideCurrentSnackBar();
  click("printersSave");
  EXPECT_EQ(world.noticeText(), tooWide);
  EXPECT_FALSE(stored());
  EXPECT_TRUE(printer.received.isEmpty());
}

TEST_F(StickerPageTest, AHeadWidthThatIsNoNumberSavesWithEveryOtherSetting) {
  PrinterDeviceConfig slipDevice;
  slipDevice.host = "192.168.1.9";
  // Set before openWith, which copies the current settings, so that the save has a slip printer to
  // preserve beside the sticker one.
  world.useSettings(world.hub.shopSettingsProvider.value().copyWith(
      {.slipPrinter = SlipPrinterConfig{}.copyWith({.paperSize = SlipPaperSize::mm80, .device = slipDevice})}));
  StickerPrinterConfig sticker = lanSticker(9100, StickerPrinterLanguage::tspl);
  openWith(sticker);
  QLineEdit* width = world.visible<QLineEdit>("sticker_head_width_tspl");
  ASSERT_TRUE(width);
  EXPECT_EQ(width->text(), "104.0");
  world.type(width, "abc");
  world.settleFor(2);
  bool errorShown = false;
  // The error label is found by its text; it must also be visible, since a hidden label with the
  // same words would prove nothing.
  for (QLabel* label : world.harness.window().findChildren<QLabel*>()) {
    errorShown = errorShown || (label->isVisible() && label->text() == "ระบุ 20–150 มม.");
  }
  EXPECT_TRUE(errorShown);
  // Printing through the system does not check the head.
  click("sticker_language_system");
  click("printersSave");
  EXPECT_EQ(world.noticeText(), "บันทึกเครื่องพิมพ์สติกเกอร์ของเครื่องนี้แล้ว");
  // A new store over the same preferences, as after a restart, shows that the values were really
  // written.
  ShopPrinterSettingsStore restarted(world.preferences, world.cloud.a.fence, world.deviceScope, world.logger);
  auto loaded = restarted.load(PrintersPageWorld::kShop);
  world.settleFor(3);
  ASSERT_TRUE(loaded.get());
  EXPECT_EQ(loaded.get()->sticker.language, StickerPrinterLanguage::system);
  EXPECT_EQ(loaded.get()->sticker.printWidthMm, 104) << "read back as the default";
  EXPECT_EQ(loaded.get()->sticker.device.host, "127.0.0.1");
  EXPECT_EQ(loaded.get()->slip.paperSize, SlipPaperSize::mm80) << "the slip printer is the active one";
  EXPECT_EQ(loaded.get()->slip.device.host, "192.168.1.9");
}

// The link type decides what is shown: the config still has an address and port, yet the direct
// options stay hidden.
TEST_F(StickerPageTest, NiimbotShowsNoButtonsHere) {
  StickerPrinterConfig niimbot = lanSticker(9100);
  niimbot.device.linkType = PrinterLinkType::bluetooth;
  StickerPrinterSection* section = openWith(niimbot);
  EXPECT_TRUE(section->niimbotText()->isVisible());
  EXPECT_EQ(section->niimbotText()->text(),
            "Bluetooth Classic (SPP) · NIIMBOT เชื่อมผ่านแอป APK บน Android เท่านั้น · รองรับ B1, B21, B21S, B3S");
  EXPECT_FALSE(section->directOptions()->isVisible());
  EXPECT_FALSE(world.visible<QWidget>("sticker_bluetooth_scan"));
}

// Each row gives the config before the change and the width, gap and media wanted after it.
// ESC/POS turns a 104 mm head on gap media into 72 mm on continuous, and going to TSPL from there
// does not undo that. Gaps of 0, -1, 30 and not-a-number all become 2, while a gap of 3 stays.
TEST(StickerDirectOptionsTest, ALanguageChangeMendsGapWidthAndMedia) {
  struct Case {
    const char* name;
    StickerPrinterLanguage language;
    double width, gap;
    StickerMediaType media;
    double wantWidth, wantGap;
    StickerMediaType wantMedia;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"ESC/POS narrows and runs on", StickerPrinterLanguage::escPos, 104, 2, StickerMediaType::gap, 72, 2,
       StickerMediaType::continuous},
      {"TSPL keeps 72 and continuous", StickerPrinterLanguage::tspl, 72, 2, StickerMediaType::continuous, 72, 2,
       StickerMediaType::continuous},
      {"gap 0", StickerPrinterLanguage::zpl, 104, 0, StickerMediaType::gap, 104, 2, StickerMediaType::gap},
      {"gap negative", StickerPrinterLanguage::cpcl, 104, -1, StickerMediaType::gap, 104, 2, StickerMediaType::gap},
      {"gap too long", StickerPrinterLanguage::tspl, 104, 30, StickerMediaType::blackMark, 104, 2,
       StickerMediaType::blackMark},
      {"gap no number", StickerPrinterLanguage::system, 104, nan, StickerMediaType::gap, 104, 2, StickerMediaType::gap},
      {"width no number survives", StickerPrinterLanguage::system, nan, 3, StickerMediaType::gap, nan, 3,
       StickerMediaType::gap},
  };
  for (const auto& c : cases) {
    const StickerPrinterConfig before =
        StickerPrinterConfig{}.copyWith({.media = c.media, .gapMm = c.gap, .printWidthMm = c.width});
    const StickerPrinterConfig after = StickerDirectOptions::withLanguage(before, c.language);
    EXPECT_EQ(after.language, c.language) << c.name;
    // Not-a-number is unequal even to itself, so an equality check would fail on the very result
    // wanted here.
    if (std::isnan(c.wantWidth)) {
      EXPECT_TRUE(std::isnan(after.printWidthMm)) << c.name;
    } else {
      EXPECT_EQ(after.printWidthMm, c.wantWidth) << c.name;
    }
    EXPECT_EQ(after.gapMm, c.wantGap) << c.name;
    EXPECT_EQ(after.media, c.wantMedia) << c.name;
  }
}

}  // namespace
}  // namespace tamberlo
