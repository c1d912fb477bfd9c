/*
 * Checks the index that answers the history's questions: which bills of a shop fall in a period,
 * match a search and belong to a kind, and what they add up to. Small helpers make bills at a
 * given shop hour, build an index from them and run a scan over it to the end. The scan works in
 * steps of limited size, and its tally holds the shown rows, the net in satang and the count of
 * each kind. A last test compares an index of one period with the index of the whole list.
 */
#include <gtest/gtest.h>

#include "features/till/history/sales_history_index.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

using testing::sampleSale;

constexpr const char* kIndexShop = "0812223333";

// A bill of the shop at an hour of a shop day (UTC+7) of March 2026.
Sale billAt(const std::string& id, int day, int shopHour, double total) {
  Sale sale = sampleSale(id, kIndexShop);
  // Shop time is seven hours ahead of UTC, so hour 23 on the 5th becomes 16:00 UTC that day, while
  // hour 0 on the 6th becomes minus seven hours, which is 17:00 UTC on the 5th.
  sale.createdAt = DateTime::utc(2026, 3, day, 0, 0, 0).add(std::chrono::hours(shopHour - 7));
  sale.total = total;
  return sale;
}

Sale creditNoteOf(const Sale& source, const std::string& id, double total) {
  // Dated 20:00 on the source's day, so it sorts above a source from that morning. The day is read
  // in UTC, which agrees with the shop day for sources from 07:00 shop time onwards.
  Sale note = billAt(id, source.createdAt.toUtc().day(), 20, total);
  auto info = std::make_shared<SaleReturnInfo>();
  info->sourceSaleId = source.id;
  info->sourceReceiptNo = source.receiptNo;
  note.returnInfo = info;
  return note;
}

// Copies each sale into a shared row, so the index does not depend on the caller's vector.
std::shared_ptr<const SalesHistoryIndex> indexOf(const std::vector<Sale>& sales, std::string_view store = kIndexShop) {
  std::vector<SaleRow> rows;
  for (const Sale& sale : sales) rows.push_back(std::make_shared<const Sale>(sale));
  return std::make_shared<const SalesHistoryIndex>(SalesHistoryIndex::build(rows, store));
}

SalesHistoryTally query(const std::shared_ptr<const SalesHistoryIndex>& index, const ReportPeriod& period,
                        const std::string& search = "", HistoryKind kind = HistoryKind::all, size_t budget = 1000) {
  // The scan keeps its place between steps and answers true when it is through, so the loop gives
  // the same result for a small budget as for a large one. The tally is taken out after that.
  SalesHistoryScan scan(index, period, search, kind);
  while (!scan.step(budget)) {
  }
  return scan.take();
}

std::vector<std::string> idsOf(const SalesHistoryTally& tally) {
  std::vector<std::string> ids;
  for (const SaleRow& sale : tally.shown) ids.push_back(sale->id);
  return ids;
}

// Both ends are included, so the same date twice is one whole shop day.
const ReportPeriod kMarch5{CivilDate{2026, 3, 5}, CivilDate{2026, 3, 5}, "day"};

TEST(SalesHistoryIndex, ACreditNoteReducesTheNetAndAVoidedBillAddsNothing) {
  Sale bill = billAt("b1", 5, 10, 200);
  Sale refunded = billAt("b2", 5, 11, 120);
  // A bill that has been refunded still counts as a sale with its full 120. The refund lowers the
  // net through its own credit note, and taking it off here too would count it twice.
  refunded.refundDocumentIds = {"cn_other"};
  Sale voided = billAt("v1", 5, 12, 80);
  voided.status = SaleStatus::voided;
  const auto index = indexOf({bill, refunded, voided, creditNoteOf(bill, "cn1", -50)});

  struct Case {
    HistoryKind kind;
    std::vector<std::string> ids;
    int64_t netSatang;
  };
  // Newest first, by the hours 20, 12, 11 and 10. The net over everything is 200 + 120 - 50 = 270
  // baht, or 27000 satang, with nothing from the voided 80. Sales alone give 320.
  for (const Case& c : std::vector<Case>{{HistoryKind::all, {"cn1", "v1", "b2", "b1"}, 27000},
                                         {HistoryKind::sales, {"b2", "b1"}, 32000},
                                         {HistoryKind::voided, {"v1"}, 0},
                                         {HistoryKind::refunds, {"cn1"}, -5000}}) {
    const SalesHistoryTally tally = query(index, kMarch5, "", c.kind);
    EXPECT_EQ(idsOf(tally), c.ids) << historyKindName(c.kind);
    EXPECT_EQ(tally.netSatang, c.netSatang) << historyKindName(c.kind);
    // The counts are the same under each filter, because the chips show how many bills the other
    // kinds hold while one is selected.
    EXPECT_EQ(tally.counts, (std::array<int, 4>{4, 2, 1, 1})) << historyKindName(c.kind);
  }
}

TEST(SalesHistoryIndex, SearchesNumbersMembersPhonesLinesAndSourceReceipts) {
  Sale member = billAt("a", 5, 9, 10);
  member.receiptNo = "inv-0001";
  member.memberName = "Somchai Jaidee";
  member.memberPhone = "0891234567";
  Sale other = billAt("b", 5, 10, 10);
  other.receiptNo = "INV-0002";
  other.lines[0].name = "กาแฟเย็น";
  // Made after the member's receipt number is set, since that number is copied as its source. The
  // member's name and phone are not copied, which is why searching for those finds the bill alone.
  const Sale note = creditNoteOf(member, "c", -10);
  const auto index = indexOf({member, other, note});

  struct Case {
    std::string search;
    std::vector<std::string> ids;
  };
  // Outer blanks and letter case are ignored, and a part is enough: 1234 lies inside the phone
  // number 0891234567.
  for (const Case& c : std::vector<Case>{{"  INV-0001 ", {"c", "a"}},  // the credit note by its source number
                                         {"inv-0002", {"b"}},
                                         {"somchai", {"a"}},
                                         {"1234", {"a"}},
                                         {"กาแฟ", {"b"}},
                                         {"ไม่มี", {}},
                                         {"", {"c", "b", "a"}}}) {
    EXPECT_EQ(idsOf(query(index, kMarch5, c.search)), c.ids) << c.search;
  }
}

TEST(SalesHistoryIndex, APeriodIsARangeOfShopDaysOfTheSessionShopOnly) {
  Sale elsewhere = billAt("x", 5, 10, 10);
  elsewhere.storeId = "66812223333";  // the same shop written otherwise is another key
  // Out of order, and 00:30 shop time on the 6th is still 17:30 UTC on the 5th.
  const auto index = indexOf(
      {billAt("d5", 5, 23, 10), billAt("d7", 7, 9, 10), billAt("d6", 6, 0, 10), billAt("d4", 4, 8, 10), elsewhere});

  EXPECT_EQ(idsOf(query(index, kMarch5)), (std::vector<std::string>{"d5"}));
  EXPECT_EQ(idsOf(query(index, ReportPeriod(CivilDate{2026, 3, 5}, CivilDate{2026, 3, 6}))),
            (std::vector<std::string>{"d6", "d5"}));
  // A budget of one makes the scan stop and resume over and over, which must neither lose nor
  // repeat a row.
  EXPECT_EQ(idsOf(query(index, ReportPeriod::allTime(), "", HistoryKind::all, 1)),
            (std::vector<std::string>{"d7", "d6", "d5", "d4"}));
  EXPECT_TRUE(idsOf(query(index, ReportPeriod(CivilDate{2026, 4, 1}, CivilDate{2026, 4, 30}))).empty());
  EXPECT_TRUE(indexOf({billAt("d5", 5, 10, 10)}, "")->entries().empty());
}

TEST(SalesHistoryIndex, APeriodAloneIsFoundInTheNewestFirstListAndAnswersAsTheWholeIndex) {
  Sale elsewhere = billAt("x", 5, 10, 10);
  elsewhere.storeId = "66812223333";
  Sale voided = billAt("d5v", 5, 11, 30);
  voided.status = SaleStatus::voided;
  std::vector<SaleRow> newestFirst;
  for (const Sale& sale : {billAt("d7", 7, 9, 10), billAt("d6", 6, 0, 10), billAt("d5b", 5, 23, 20), elsewhere, voided,
                           billAt("d5a", 5, 0, 40), billAt("d4", 4, 8, 10)}) {
    newestFirst.push_back(std::make_shared<const Sale>(sale));
  }
  const auto whole = std::make_shared<const SalesHistoryIndex>(SalesHistoryIndex::build(newestFirst, kIndexShop));

  auto day = SalesHistoryIndex::buildPeriod(newestFirst, kIndexShop, kMarch5, 10);
  // The limit of 10 leaves room for the day, so a value is expected. It is moved into shared
  // ownership because the scan takes a shared index.
  ASSERT_TRUE(day.has_value());
  const auto part = std::make_shared<const SalesHistoryIndex>(std::move(*day));
  // Three bills of this shop: 23:00, 11:00 and midnight at the start of the day. The other shop's
  // bill lies among them in the list and must be skipped without ending the range.
  EXPECT_EQ(part->entries().size(), 3u);
  for (HistoryKind kind : kHistoryKinds) {
    const SalesHistoryTally fromPart = query(part, kMarch5, "", kind);
    const SalesHistoryTally fromWhole = query(whole, kMarch5, "", kind);
    EXPECT_EQ(idsOf(fromPart), idsOf(fromWhole)) << historyKindName(kind);
    EXPECT_EQ(fromPart.counts, fromWhole.counts) << historyKindName(kind);
    EXPECT_EQ(fromPart.netSatang, fromWhole.netSatang) << historyKindName(kind);
  }
  // The same day with a limit of 3 gives no index at all and not a shortened one, as a partial
  // list would show wrong totals.
  EXPECT_FALSE(SalesHistoryIndex::buildPeriod(newestFirst, kIndexShop, kMarch5, 3)) << "over the limit";
  EXPECT_FALSE(SalesHistoryIndex::buildPeriod(newestFirst, kIndexShop, ReportPeriod::allTime(), 100))
      << "an open period";
  const auto april = SalesHistoryIndex::buildPeriod(newestFirst, kIndexShop,
                                                    ReportPeriod(CivilDate{2026, 4, 1}, CivilDate{2026, 4, 30}), 10);
  // An empty index is an answer: nothing was sold in April. No value would mean that the period
  // was refused, so the two must be told apart.
  ASSERT_TRUE(april.has_value());
  EXPECT_TRUE(april->entries().empty());
}

}  // namespace
}  // namespace tamberlo
