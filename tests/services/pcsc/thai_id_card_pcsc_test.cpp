// The ID-card reader against the real smart-card service: pcscd with vpcd's
// two virtual readers, each taking a scripted card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/async/manual_scheduler.hpp"
#include "services/hardware/pcsc_lite.hpp"
#include "services/hardware/thai_id_apdu.hpp"
#include "services/hardware/thai_id_card_reader_service.hpp"
#include "tests/support/virtual_id_card.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::CardExchange;
using testing::VirtualIdCard;

// Expected for an empty name, an unknown name and an unreachable service alike.
const std::string kNoPcscReaderText = "ไม่พบเครื่องอ่าน PC/SC — เสียบ USB และติดตั้งไดรเวอร์ CCID ก่อน";
const Bytes kOk{0x90, 0x00};

// Appends the success status 90 00, which a card sends after its data.
Bytes ok(Bytes data) {
  data.insert(data.end(), kOk.begin(), kOk.end());
  return data;
}

const Bytes kCitizenDigits{'3', '1', '0', '0', '6', '0', '0', '1', '2', '3', '4', '5', '6'};
// "นาย#สมชาย##ใจดี" in TIS-620: title, first name, empty middle name, last name.
const Bytes kNameBytes{0xB9, 0xD2, 0xC2, '#', 0xCA, 0xC1, 0xAA, 0xD2, 0xC2, '#', '#', 0xE3, 0xA8, 0xB4, 0xD5};
const ThaiIdCardData kSomchai{"3100600123456", "นาย", "สมชาย", "ใจดี"};

// The shortest successful dialogue: Select, citizen id, name, each answered with its data and 90
// 00 at once.
std::vector<CardExchange> wholeCard() {
  return {{thai_id_apdu::kSelect, kOk},
          {thai_id_apdu::kCitizenId, ok(kCitizenDigits)},
          {thai_id_apdu::kThaiName, ok(testing::thaiIdNameField(kNameBytes))}};
}

ThaiIdCardReaderConfig readerNamed(const std::string& name) {
  PrinterDeviceConfig device;
  device.enabled = true;
  device.deviceName = name;
  return ThaiIdCardReaderConfig{}.copyWith(device);
}

class PcscReaderTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. Both readers must be empty first, since
  // a card left from an earlier test would answer in place of the scripted one.
  void SetUp() override {
    readers = testing::vpcdReaderNames();
    ASSERT_GE(readers.size(), 2u) << "pcscd with vsmartcard-vpcd's readers is not there";
    for (const auto& reader : readers) ASSERT_TRUE(testing::waitForCardState(reader, false)) << reader;
  }
  // Destroying the cards takes them out, but the service notices later, so this waits until each
  // reader reports empty.
  void TearDown() override {
    cards.clear();
    for (const auto& reader : readers) EXPECT_TRUE(testing::waitForCardState(reader, false)) << reader;
  }

  // Returns only once the service reports the card, as a connected card may not be visible to a
  // read yet. The checks are EXPECT because ASSERT cannot be used in a function that returns a
  // value. The reference stays good when more cards are added, since the vector holds pointers,
  // but not after cards.clear().
  VirtualIdCard& insertCard(int index, std::vector<CardExchange> script) {
    cards.push_back(std::make_unique<VirtualIdCard>(testing::vpcdReader(index).port, std::move(script)));
    EXPECT_TRUE(cards.back()->connected());
    EXPECT_TRUE(testing::waitForCardState(readers[index], true)) << readers[index];
    return *cards.back();
  }

  // Keeps the manual loop moving until the future is done, then returns its value or throws its
  // error.
  template <class T>
  T await(Future<T> future) {
    EXPECT_TRUE(testing::advanceUntilDone(loop, future));
    return future.get();
  }

  // Gives the text of a read failure, or "no failure" if the read succeeds, so a missing error
  // shows up as a text mismatch.
  std::string readFailure(const ThaiIdCardReaderConfig& config) {
    try {
      await(service.readCard(config));
    } catch (const ThaiIdCardReadException& e) {
      return e.what();
    }
    return "no failure";
  }

  ManualScheduler loop;
  ThaiIdCardReaderService service{loop, std::make_shared<PcscLite>(), [] { return std::string("0812223333"); }};
  std::vector<std::string> readers;
  std::vector<std::unique_ptr<VirtualIdCard>> cards;
};

TEST_F(PcscReaderTest, ReadsAWholeCard) {
  VirtualIdCard& card = insertCard(1, wholeCard());
  EXPECT_EQ(await(service.readCard(readerNamed(readers[1]))), kSomchai);
  EXPECT_EQ(card.received(),
            (std::vector<Bytes>{thai_id_apdu::kSelect, thai_id_apdu::kCitizenId, thai_id_apdu::kThaiName}));
  // Reset and released: the same card reads again.
  EXPECT_EQ(readFailure(readerNamed(readers[1])), "บัตรตอบสถานะ 6d00");
}

TEST_F(PcscReaderTest, FollowsTheCardsStatusWords) {
  using thai_id_apdu::getResponse;
  struct Case {
    const char* name;
    std::vector<CardExchange> script;
  };
  // Three ways a card may hold back its data. 61 0A announces 10 bytes to fetch with Get response.
  // An empty 90 00 makes the reader ask for the full field, 0x0D = 13 bytes for the id and 0x64 =
  // 100 for the name. 6C 0D makes it send the same command again.
  const Case cases[] = {
      {"61xx on Select",
       {{thai_id_apdu::kSelect, {0x61, 0x0A}},
        {getResponse(0x0A), ok(Bytes(10, 0x01))},
        {thai_id_apdu::kCitizenId, ok(kCitizenDigits)},
        {thai_id_apdu::kThaiName, ok(testing::thaiIdNameField(kNameBytes))}}},
      {"empty 90 00, then Get response",
       {{thai_id_apdu::kSelect, kOk},
        {thai_id_apdu::kCitizenId, kOk},
        {getResponse(0x0D), ok(kCitizenDigits)},
        {thai_id_apdu::kThaiName, kOk},
        {getResponse(0x64), ok(testing::thaiIdNameField(kNameBytes))}}},
      {"6Cxx asks again",
       {{thai_id_apdu::kSelect, kOk},
        {thai_id_apdu::kCitizenId, {0x6C, 0x0D}},
        {thai_id_apdu::kCitizenId, ok(kCitizenDigits)},
        {thai_id_apdu::kThaiName, ok(testing::thaiIdNameField(kNameBytes))}}},
  };
  for (const auto& c : cases) {
    VirtualIdCard& card = insertCard(0, c.script);
    EXPECT_EQ(await(service.readCard(readerNamed(readers[0]))), kSomchai) << c.name;
    std::vector<Bytes> expected;
    // The card must receive exactly the script's commands in the script's order, so an extra or
    // skipped request fails too.
    for (const auto& exchange : c.script) expected.push_back(exchange.command);
    EXPECT_EQ(card.received(), expected) << c.name;
    // Called by hand to take this case's card out and wait for the empty reader before the next
    // card goes into it. After this, card must not be used.
    TearDown();
  }
}

TEST_F(PcscReaderTest, ReadFailures) {
  // One card serves both failures: reader 1 answers Select with an error status, while reader 0 is
  // left empty.
  insertCard(1, {{thai_id_apdu::kSelect, {0x6A, 0x82}}});
  EXPECT_EQ(readFailure(readerNamed(readers[1])), "บัตรตอบสถานะ 6a82");
  // SCARD_E_NO_SMARTCARD
  EXPECT_EQ(readFailure(readerNamed(readers[0])), "เชื่อมต่อเครื่องอ่านไม่ได้ (0x8010000c)");
}

TEST_F(PcscReaderTest, ChoosesAmongTheTwoReaders) {
  insertCard(0, wholeCard());
  // The card sits in reader 0, so this shows that a reader counts as online without a card in it.
  EXPECT_EQ(await(service.probe(readerNamed(readers[1]))),
            (PrinterProbeResult{PrinterLinkStatus::online, "พบเครื่องอ่าน Smart Card · " + readers[1]}));
  const PrinterProbeResult none{PrinterLinkStatus::offline, kNoPcscReaderText};
  // An empty name does not fall back to the first reader, although two are present.
  EXPECT_EQ(await(service.probe(readerNamed(""))), none);
  EXPECT_EQ(await(service.probe(readerNamed("Reader that is not there"))), none);
  EXPECT_EQ(readFailure(readerNamed("")), kNoPcscReaderText);
  EXPECT_EQ(readFailure(readerNamed("Reader that is not there")), kNoPcscReaderText);
  EXPECT_EQ(await(service.readCard(readerNamed(readers[0]))), kSomchai);
  const auto entries = await(service.scanReaders());
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[1], UsbPrinterInfo::smartCardReader(readers[1]));
}

// The three calls with the service's socket where none is.
bool unreachableServiceReadsAsNoReader() {
  // Must come before the first use of pcsclite in this process. The last argument makes it replace
  // a value already set.
  setenv("PCSCLITE_CSOCK_NAME", "/nonexistent/pcscd.comm", 1);
  ManualScheduler loop;
  ThaiIdCardReaderService service(loop, std::make_shared<PcscLite>(), [] { return std::string("0812223333"); });
  // A reader the running service would list: the name alone finds nothing.
  const std::string reader = testing::vpcdReader(0).friendlyName + " 00 00";
  // All three calls are started before the loop moves, so they are pending together.
  auto probe = service.probe(readerNamed(reader));
  auto read = service.readCard(readerNamed(reader));
  auto scan = service.scanReaders();
  if (!testing::advanceUntil(loop, [&] { return probe.isDone() && read.isDone() && scan.isDone(); })) return false;
  std::string message;
  // The read has to throw. If it returns instead, message stays empty and the final comparison is
  // false.
  try {
    read.get();
  } catch (const ThaiIdCardReadException& e) {
    message = e.what();
  }
  return probe.get() == PrinterProbeResult{PrinterLinkStatus::offline, kNoPcscReaderText} &&
         message == kNoPcscReaderText && scan.get().empty();
}

// pcsclite reads the socket's name once, so this runs in a process of its own.
TEST(PcscUnreachableTest, NoServiceReadsAsNoReader) {
  // This style starts the test program afresh for the child, where a plain fork would inherit a
  // socket name already read by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The result crosses the process border as the exit code, 0 for true and 1 for false.
  EXPECT_EXIT(std::exit(unreachableServiceReadsAsNoReader() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tamberlo
