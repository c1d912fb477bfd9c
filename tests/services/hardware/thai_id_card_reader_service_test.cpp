/*
 * Checks the card reader service against a fake PC/SC layer: which reader it chooses, what it
 * refuses for the demo shop, how it lists readers and reads a card, and the texts of its failures.
 * The fake is shared with the service; tests set its readers, return codes and card function, then
 * look at what was connected, sent and left open. Results arrive through the ManualScheduler, so
 * await and readFailure advance the loop before they take a result.
 */
#include "services/hardware/thai_id_card_reader_service.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "services/hardware/thai_id_apdu.hpp"
#include "tests/support/fake_pcsc.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::FakePcsc;

// Expected from both probe and readCard when no reader can be chosen, and from probe also when the
// PC/SC context cannot be established.
const std::string kNoReaderText = "ไม่พบเครื่องอ่าน PC/SC — เสียบ USB และติดตั้งไดรเวอร์ CCID ก่อน";

// The reader settings reuse the printer device type. The third argument goes into macAddress,
// which the service takes as the reader's name when deviceName is blank.
ThaiIdCardReaderConfig readerConfig(bool enabled, std::string name = "", std::string mac = "") {
  PrinterDeviceConfig device;
  device.enabled = enabled;
  device.deviceName = std::move(name);
  device.macAddress = std::move(mac);
  return ThaiIdCardReaderConfig{}.copyWith(device);
}

// A card that knows the three commands.
Bytes wellBehavedCard(const Bytes& command) {
  if (command == thai_id_apdu::kSelect) return {0x90, 0x00};
  if (command == thai_id_apdu::kCitizenId)
    return {'1', '1', '0', '1', '2', '0', '0', '0', '3', '4', '5', '6', '7', 0x90, 0x00};
  if (command == thai_id_apdu::kThaiName) {
    // Read back as นาย, สม and ใจ in ReadsTheCardAndResetsIt. The empty part between the two '#'
    // and the trailing blanks must not reach the result.
    Bytes name{0xB9, 0xD2, 0xC2, '#', 0xCA, 0xC1, '#', '#', 0xE3, 0xA8, ' ', ' '};
    name.insert(name.end(), {0x90, 0x00});
    return name;
  }
  // Any other command is refused, so a stray one does not pass for an answered one.
  return {0x6D, 0x00};
}

class ReaderServiceTest : public ::testing::Test {
 protected:
  template <class T>
  T await(Future<T> future) {
    EXPECT_TRUE(testing::advanceUntilDone(loop, future));
    return future.get();
  }
  // Turns a failed read into its text. A read that succeeds gives "no failure", which matches none
  // of the expected messages; exceptions of another type go on to the test.
  std::string readFailure(const ThaiIdCardReaderConfig& config) {
    auto read = service.readCard(config);
    EXPECT_TRUE(testing::advanceUntilDone(loop, read));
    try {
      read.get();
    } catch (const ThaiIdCardReadException& e) {
      return e.what();
    }
    return "no failure";
  }

  // The service is declared last because it is built from loop and pcsc and its callback reads
  // shop. It is therefore also destroyed first.
  ManualScheduler loop;
  std::shared_ptr<FakePcsc> pcsc = std::make_shared<FakePcsc>();
  std::string shop = "0812223333";
  // The shop is asked for through a callback, so a test can change it after the service is built,
  // as the demo shop test does.
  ThaiIdCardReaderService service{loop, pcsc, [this] { return shop; }};
};

// The trimmed name is matched first, or the identifier when the name is blank. Without a match a
// single reader is taken anyway: "C" finds A when A is alone, but nothing when A and B are both
// there.
TEST_F(ReaderServiceTest, ProbeChoosesTheReader) {
  struct Case {
    const char* name;
    std::vector<std::string> readers;
    ThaiIdCardReaderConfig config;
    PrinterProbeResult expected;
  };
  const auto online = [](const std::string& reader) {
    return PrinterProbeResult{PrinterLinkStatus::online, "พบเครื่องอ่าน Smart Card · " + reader};
  };
  const PrinterProbeResult none{PrinterLinkStatus::offline, kNoReaderText};
  const Case cases[] = {
      {"configured of two", {"A", "B"}, readerConfig(true, "B"), online("B")},
      {"unknown of two", {"A", "B"}, readerConfig(true, "C"), none},
      {"blank of two", {"A", "B"}, readerConfig(true), none},
      {"unknown but the only one", {"A"}, readerConfig(true, "C"), online("A")},
      {"name blank, identifier set", {"A", "B"}, readerConfig(true, " ", "B"), online("B")},
      {"name trimmed", {"A", "B"}, readerConfig(true, " B "), online("B")},
      {"none there", {}, readerConfig(true, "A"), none},
      {"disabled", {"A"}, readerConfig(false, "A"), {PrinterLinkStatus::offline, "เครื่องอ่านบัตรถูกปิดใช้งาน"}},
  };
  for (const auto& c : cases) {
    pcsc->readers = c.readers;
    EXPECT_EQ(await(service.probe(c.config)), c.expected) << c.name;
  }
  pcsc->readers = {"A"};
  pcsc->establishCode = 0x8010001Du;  // SCARD_E_NO_SERVICE
  EXPECT_EQ(await(service.probe(readerConfig(true))), none);
  // Covers all the probes above, the failed one included: each context that was opened has been
  // closed.
  EXPECT_EQ(pcsc->openContexts, 0);
}

TEST_F(ReaderServiceTest, TheDemoShopTouchesNoReader) {
  shop = "store_demo";
  pcsc->readers = {"A"};
  EXPECT_EQ(await(service.probe(readerConfig(true))),
            (PrinterProbeResult{PrinterLinkStatus::offline, "ร้านเดโม่ไม่เชื่อมเครื่องอ่านบัตรประชาชนจริง"}));
  EXPECT_EQ(readFailure(readerConfig(true)), "ร้านเดโม่ไม่อ่านบัตรประชาชนจริง กรุณาใช้ข้อมูลตัวอย่าง");
  auto scan = service.scanReaders();
  // The refusal is there at once, without advancing the loop.
  ASSERT_TRUE(scan.isDone());
  EXPECT_THROW(scan.get(), ThaiIdCardReadException);
  EXPECT_TRUE(pcsc->connectedTo.empty());
  EXPECT_TRUE(pcsc->sent.empty());
}

// The reader's name fills both text fields of the printer picker's entry, both numbers are 0 and
// both flags are true.
TEST_F(ReaderServiceTest, ScanListsReadersAsPickerEntries) {
  pcsc->readers = {"ACS ACR39U 00 00", "Virtual PCD 00 01"};
  EXPECT_EQ(await(service.scanReaders()),
            (std::vector<UsbPrinterInfo>{{"ACS ACR39U 00 00", 0, 0, "ACS ACR39U 00 00", true, true},
                                         {"Virtual PCD 00 01", 0, 0, "Virtual PCD 00 01", true, true}}));
}

TEST_F(ReaderServiceTest, ReadsTheCardAndResetsIt) {
  pcsc->readers = {"A", "B"};
  pcsc->card = wellBehavedCard;
  const ThaiIdCardData data = await(service.readCard(readerConfig(true, "B")));
  EXPECT_EQ(data, (ThaiIdCardData{"1101200034567", "นาย", "สม", "ใจ"}));
  EXPECT_EQ(pcsc->connectedTo, std::vector<std::string>{"B"});
  // Select comes first, then the number and the name. The comparison also shows that no command
  // was repeated.
  EXPECT_EQ(pcsc->sent, (std::vector<Bytes>{thai_id_apdu::kSelect, thai_id_apdu::kCitizenId, thai_id_apdu::kThaiName}));
  EXPECT_EQ(pcsc->openCards, 0);
  EXPECT_EQ(pcsc->openContexts, 0);
}

TEST_F(ReaderServiceTest, ReadFailuresKeepTheirTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> readers;
    bool enabled;
    // Each code makes one step of the fake fail, and 0 lets it succeed. A failing code appears in
    // the message as lower-case hex.
    std::uint32_t establishCode, connectCode, transmitCode;
    std::function<Bytes(const Bytes&)> card;
    std::string message;
  };
  // The status is good, so the exchange itself succeeds and the read must fail on the number: four
  // characters, one of them not a digit.
  const auto shortId = [](const Bytes& command) {
    return command == thai_id_apdu::kCitizenId ? Bytes{'1', '2', '-', '3', 0x90, 0x00} : wellBehavedCard(command);
  };
  const auto refusesSelect = [](const Bytes&) { return Bytes{0x6A, 0x82}; };
  const Case cases[] = {
      {"disabled", {"A"}, false, 0, 0, 0, wellBehavedCard, "เครื่องอ่านบัตรถูกปิดใช้งาน — เปิดที่ตั้งค่า"},
      {"no reader", {}, true, 0, 0, 0, wellBehavedCard, kNoReaderText},
      {"two readers, none named", {"A", "B"}, true, 0, 0, 0, wellBehavedCard, kNoReaderText},
      {"no card", {"A"}, true, 0, 0x8010000Cu, 0, wellBehavedCard, "เชื่อมต่อเครื่องอ่านไม่ได้ (0x8010000c)"},
      {"transmit refused", {"A"}, true, 0, 0, 0x80100016u, wellBehavedCard, "ส่งคำสั่งบัตรไม่สำเร็จ (0x80100016)"},
      {"select refused", {"A"}, true, 0, 0, 0, refusesSelect, "บัตรตอบสถานะ 6a82"},
      {"id not 13 digits", {"A"}, true, 0, 0, 0, shortId, "อ่านเลขบัตรไม่ครบ 13 หลัก"},
  };
  // One fake serves all cases, so each sets every field anew. A connect code left from "no card"
  // would otherwise fail the cases after it.
  for (const auto& c : cases) {
    pcsc->readers = c.readers;
    pcsc->establishCode = c.establishCode;
    pcsc->connectCode = c.connectCode;
    pcsc->transmitCode = c.transmitCode;
    pcsc->card = c.card;
    EXPECT_EQ(readFailure(readerConfig(c.enabled)), c.message) << c.name;
    // In "transmit refused" the card is already connected when the failure comes, so the failing
    // path has to release it too.
    EXPECT_EQ(pcsc->openCards, 0) << c.name;
    EXPECT_EQ(pcsc->openContexts, 0) << c.name;
  }
}

// holdsCard keeps the card's answer back while the service is destroyed. The read must then still
// run to its end and close its context, but its future stays open.
TEST_F(ReaderServiceTest, AReadOutlivingTheServiceAnswersNoOne) {
  pcsc->readers = {"A"};
  pcsc->card = wellBehavedCard;
  pcsc->holdsCard = true;
  Future<ThaiIdCardData> read;
  {
    ThaiIdCardReaderService shortLived(loop, pcsc, [] { return std::string("0812223333"); });
    read = shortLived.readCard(readerConfig(true));
    // Waits until the first command is out, so that the service really goes away in the middle of
    // a read. The fake is looked at inside locked because the read runs beside this thread.
    ASSERT_TRUE(testing::advanceUntil(loop, [&] { return pcsc->locked([&] { return !pcsc->sent.empty(); }); }));
  }
  pcsc->letCardAnswer();
  ASSERT_TRUE(testing::advanceUntil(loop, [&] { return pcsc->locked([&] { return pcsc->openContexts == 0; }); }));
  // Gives a late completion the chance to run before the future is checked.
  loop.advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(read.isDone());
}

}  // namespace
}  // namespace tamberlo
