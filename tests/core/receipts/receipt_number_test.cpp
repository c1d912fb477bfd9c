/*
 * Checks the receipt number format and the issuer that counts sales per shop, day and station. The
 * issuer keeps its counters in preferences, so tests share one store between issuers to act out a
 * restart and read the stored keys directly. A number is handed out only if its counter was
 * accepted by the store; otherwise the same number goes to the next sale. Seeding from existing
 * receipts can raise a counter but not lower it.
 */
#include "core/receipts/receipt_number.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/error_text.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

class ReceiptNumberTest : public ::testing::Test {
 protected:
  // The day in a number comes from local time, so the zone is fixed for the process. tzset() makes
  // the C library take up the changed variable.
  void SetUp() override {
    setenv("TZ", "Asia/Bangkok", 1);
    tzset();
  }
  DateTime day() const { return DateTime::local(2026, 3, 5, 10, 15); }
};

TEST_F(ReceiptNumberTest, FormatsDayStationAndSequence) {
  struct Case {
    int station;
    int64_t sequence;
    const char* text;
  };
  // Day, two-digit station, then a sequence padded to four digits: station 3, sale 1 gives 260305
  // 03 0001. Station 0 becomes 01 and 150 becomes 99. Sequence 10000 is not cut but makes the
  // number one digit longer.
  const Case cases[] = {
      {3, 1, "260305030001"},    {0, 1, "260305010001"},      {150, 2, "260305990002"},
      {7, 9999, "260305079999"}, {3, 10000, "2603050310000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReceiptNumber::fromDay(day(), c.sequence, c.station).text(), c.text);
  }
  EXPECT_EQ(ReceiptNumber::dayKey(DateTime::local(2009, 12, 31, 23, 59)), "091231");
}

TEST_F(ReceiptNumberTest, ParsesTheThreeForms) {
  using P = ReceiptNumber::Parsed;
  struct Case {
    const char* text;
    std::optional<P> parsed;
  };
  // Twelve digits carry a station, and 00 is read back as 0 without clamping. The ten-digit and
  // "R-" forms have none and count as station 1.
  const Case cases[] = {
      {"260305030012", P{"260305", 12, 3}}, {"260305000012", P{"260305", 12, 0}}, {"2603050012", P{"260305", 12, 1}},
      {"R-260305-7", P{"260305", 7, 1}},    {"2603050310000", std::nullopt},      {" 260305030012", std::nullopt},
      {"26030503001x", std::nullopt},       {"R-26030-7", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReceiptNumber::parse(c.text), c.parsed) << c.text;
  }
}

TEST_F(ReceiptNumberTest, FirstSaleOfDayPersistsAndRestartContinues) {
  MemoryPreferences prefs;
  {
    ReceiptNumberIssuer issuer(prefs);
    EXPECT_FALSE(issuer.hasCounter(day(), "0812345678", 3));
    EXPECT_EQ(issuer.next(day(), "0812345678", 3).get(), "260305030001");
    EXPECT_TRUE(issuer.hasCounter(day(), "0812345678", 3));
  }
  EXPECT_EQ(prefs.getInt("tamberlo_receipt_seq_v1_0812345678_260305_3"), 1);
  // A new issuer on the same preferences has just the stored counter to go by, so 0002 proves that
  // it was saved.
  ReceiptNumberIssuer afterRestart(prefs);
  EXPECT_EQ(afterRestart.next(day(), "0812345678", 3).get(), "260305030002");
}

// On a file the counter waits for the store's next write, the sale's own
// row, and goes to disk in its transaction; a restart continues from it.
TEST_F(ReceiptNumberTest, OnAFileTheCounterGoesToDiskWithTheNextWrite) {
  // Declared first, so the folder is destroyed after both preference objects that use its file.
  TempFolder folder;
  const std::string file = (folder.path() / "prefs.sqlite").string();
  SqlitePreferences prefs(file);
  ReceiptNumberIssuer issuer(prefs);
  EXPECT_EQ(issuer.next(day(), "s", 1).get(), "260305010001");
  EXPECT_EQ(prefs.getInt("tamberlo_receipt_seq_v1_s_260305_1"), 1);
  // A second object on the same file sees what is on disk, whereas prefs already answers 1 from
  // its own state.
  SqlitePreferences other(file);
  EXPECT_FALSE(other.containsKey("tamberlo_receipt_seq_v1_s_260305_1"));

  ASSERT_TRUE(prefs.setStrings({{"sale", "260305010001"}}));
  // other loaded its values before the write, so it has to read the file again to see the counter.
  other.reload();
  EXPECT_EQ(other.getInt("tamberlo_receipt_seq_v1_s_260305_1"), 1);
  EXPECT_EQ(ReceiptNumberIssuer(other).next(day(), "s", 1).get(), "260305010002");
}

// Preferences whose integer writes the disk refuses while `refusing`.
class RefusingPreferences : public MemoryPreferences {
 public:
  bool setInt(std::string_view key, int64_t value) override {
    // While refusing, the base class is not called, so the old value stays in place.
    return !refusing && MemoryPreferences::setInt(key, value);
  }
  bool refusing = false;
};

TEST_F(ReceiptNumberTest, ARefusedCounterFailsTheNumberAndTheNextSaleTakesIt) {
  RefusingPreferences prefs;
  ReceiptNumberIssuer issuer(prefs);
  EXPECT_EQ(issuer.next(day(), "s", 1).get(), "260305010001");
  prefs.refusing = true;
  const Future<std::string> refused = issuer.next(day(), "s", 1);
  ASSERT_TRUE(refused.isDone());
  ASSERT_TRUE(refused.hasError());
  EXPECT_EQ(errorText(refused.exception()), "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  // The refused attempt for sale 2 must leave the counter at 1; that is why the next sale can take
  // 0002.
  EXPECT_EQ(prefs.getInt("tamberlo_receipt_seq_v1_s_260305_1"), 1);

  prefs.refusing = false;
  EXPECT_EQ(issuer.next(day(), "s", 1).get(), "260305010002") << "no gap in the sequence";
  EXPECT_EQ(prefs.getInt("tamberlo_receipt_seq_v1_s_260305_1"), 2);
}

TEST_F(ReceiptNumberTest, StationKeysUseClampedNumbers) {
  MemoryPreferences prefs;
  ReceiptNumberIssuer issuer(prefs);
  // Numbers and keys must clamp alike: station 0 counts under key 1 and 150 under key 99.
  issuer.next(day(), "s", 0).get();
  issuer.next(day(), "s", 150).get();
  EXPECT_EQ(prefs.getInt("tamberlo_receipt_seq_v1_s_260305_1"), 1);
  EXPECT_EQ(prefs.getInt("tamberlo_receipt_seq_v1_s_260305_99"), 1);
}

TEST_F(ReceiptNumberTest, SeedingRaisesOnlyItsStationAndNeverLowers) {
  MemoryPreferences prefs;
  ReceiptNumberIssuer issuer(prefs);
  // Of station 3's receipts the highest is 7, whatever the order, so the next is 8. Station 4's
  // receipt and the unreadable text are passed over.
  issuer.seedFrom({"260305030007", "260305030005", "260305040009", "garbage"}, 3, "shopA");
  EXPECT_EQ(issuer.next(day(), "shopA", 3).get(), "260305030008");
  EXPECT_FALSE(issuer.hasCounter(day(), "shopA", 4));
  // The counter stands at 8, so a seed of 2 is ignored and the next number is 9.
  issuer.seedFrom({"260305030002"}, 3, "shopA");
  EXPECT_EQ(issuer.next(day(), "shopA", 3).get(), "260305030009");
}

TEST_F(ReceiptNumberTest, OverlappingRequestsGetDistinctNumbers) {
  MemoryPreferences prefs;
  prefs.setInt("tamberlo_receipt_seq_v1_s_260305_2", 41);
  ReceiptNumberIssuer issuer(prefs);
  // Both numbers are requested before either result is read. Starting from 41 they must be 42 and
  // 43, so the counter has to move at the request.
  auto a = issuer.next(day(), "s", 2);
  auto b = issuer.next(day(), "s", 2);
  EXPECT_EQ(a.get(), "260305020042");
  EXPECT_EQ(b.get(), "260305020043");
}

}  // namespace
}  // namespace tamberlo
