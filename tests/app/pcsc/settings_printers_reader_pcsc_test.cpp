// The reader section of the device printers page against pcscd with vpcd's
// virtual readers and a scripted card.
#include <gtest/gtest.h>

#include <QPushButton>

#include "services/hardware/thai_id_apdu.hpp"
#include "tests/support/printers_page_world.hpp"
#include "tests/support/virtual_id_card.hpp"
#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {
namespace {

using testing::PrintersPageWorld;
using testing::VirtualIdCard;

// Appends 90 00, the smart card status word for success, which has to follow the data in a reply.
Bytes withOk(Bytes data) {
  data.insert(data.end(), {0x90, 0x00});
  return data;
}

class ReaderSectionPcscTest : public ::testing::Test {
 protected:
  // Two readers are required because one test picks readers[1] and the other puts a card in
  // readers[0]. The page must exist before status() is used, since that reads straight through it.
  void SetUp() override {
    readers = testing::vpcdReaderNames();
    ASSERT_GE(readers.size(), 2u) << "pcscd with vsmartcard-vpcd's readers is not there";
    world.signIn();
    world.open("/admin/settings/printers");
    ASSERT_TRUE(world.page());
  }
  // The card is taken out before the wait, because each reader must report itself empty again. A
  // card still seen by pcscd would leak into the next test.
  void TearDown() override {
    card.reset();
    for (const auto& reader : readers) EXPECT_TRUE(testing::waitForCardState(reader, false));
  }
  QString status() { return world.page()->idCardStatus()->text(); }

  PrintersPageWorld world;
  std::vector<std::string> readers;
  std::unique_ptr<VirtualIdCard> card;
};

TEST_F(ReaderSectionPcscTest, PickingAVirtualReaderSavesAndChecksIt) {
  world.harness.click(world.visible<QWidget>("idCardScan"));
  ASSERT_TRUE(world.runUntil([&] { return world.harness.navigator().depth() > 1; }));
  QPushButton* pick = nullptr;
  // The list holds a row for each reader, so the row is found by the start of its text, which
  // leaves room for more text after the reader's name.
  for (auto* row : world.harness.window().findChildren<QPushButton*>("idCardReaderRow")) {
    if (row->isVisible() && row->text().startsWith(QString::fromStdString(readers[1]))) pick = row;
  }
  ASSERT_TRUE(pick);
  world.harness.click(pick);
  world.settleFor(3);
  // The expected text is built with the same summary() from a config holding the picked reader as
  // both name and id, so the wording of the summary is not pinned here.
  EXPECT_EQ(
      world.noticeText().toStdString(),
      "บันทึกของเครื่องนี้แล้ว · กระดาษ 58 มม. · อ่านบัตร " +
          ThaiIdCardReaderConfig{}.copyWith({true, PrinterLinkType::usb, "", 9100, readers[1], readers[1]}).summary());
  EXPECT_EQ(world.page()->idCardNameField()->text().toStdString(), readers[1]);
  EXPECT_EQ(world.page()->idCardIdField()->text().toStdString(), readers[1]);
  // The check of the reader goes through pcscd in real time, so the status is waited for and
  // printed if it never comes.
  ASSERT_TRUE(world.runUntil([&] { return status().startsWith("พบเครื่อง"); })) << status().toStdString();
  EXPECT_EQ(status().toStdString(), "พบเครื่องอ่าน Smart Card · " + readers[1]);
  // The load is asynchronous and needs its turns before get() is called.
  auto stored = world.printers.load(PrintersPageWorld::kShop);
  world.settleFor(3);
  ASSERT_TRUE(stored.get());
  EXPECT_EQ(stored.get()->idCardReader.device.deviceName, readers[1]);
  EXPECT_TRUE(stored.get()->idCardReader.device.enabled);
}

TEST_F(ReaderSectionPcscTest, ATestReadShowsTheIdAndTheName) {
  // Each pair is a command and the scripted reply to it. The name bytes are Thai TIS-620 text with
  // '#' between title, first, middle and last name. The two '#' in a row are an empty middle name,
  // which is why the status line shows a single space between the first and last name.
  card = std::make_unique<VirtualIdCard>(
      testing::vpcdReader(0).port,
      std::vector<testing::CardExchange>{
          {thai_id_apdu::kSelect, {0x90, 0x00}},
          {thai_id_apdu::kCitizenId, withOk({'1', '1', '0', '1', '7', '0', '0', '2', '0', '3', '4', '5', '1'})},
          {thai_id_apdu::kThaiName, withOk(testing::thaiIdNameField({0xB9, 0xD2, 0xA7, '#', 0xC1, 0xD2, 0xC5, 0xD5, '#',
                                                                     '#', 0xC3, 0xD1, 0xA1, 0xE4, 0xB7, 0xC2}))}});
  ASSERT_TRUE(card->connected());
  // Connecting the card is not enough: pcscd has to report it as present, or the test read could
  // start on an empty reader.
  ASSERT_TRUE(testing::waitForCardState(readers[0], true));
  world.harness.click(world.visible<QWidget>("idCardEnabled"));
  // The reader's name is typed rather than picked from the scan list, and no save is pressed
  // before the test read.
  world.type(world.page()->idCardNameField(), QString::fromStdString(readers[0]));
  world.harness.click(world.visible<QWidget>("idCardTestRead"));
  ASSERT_TRUE(world.runUntil([&] { return status().startsWith("อ่านได้"); })) << status().toStdString();
  EXPECT_EQ(status(), "อ่านได้: 1101700203451 · นาง มาลี รักไทย");
  EXPECT_EQ(world.noticeText(), "ทดสอบอ่านบัตรสำเร็จ");
}

}  // namespace
}  // namespace tamberlo
