/*
 * Turns a list of bills into a newest-first index of one shop and runs queries over it. Building
 * gives each bill its shop day and search key up front, so a query compares ready values. A scan
 * asks the index for the range of a period, found by binary search, and walks it in steps while
 * filling a tally. The binary searches rely on the order by time: days must never rise from one
 * entry to the next.
 */
#include "features/till/history/sales_history_index.hpp"

#include <algorithm>

#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {

namespace {

// Keeps the fields of a key apart, so a search never matches across two.
constexpr char kKeyFieldBreak = '\x1f';

}  // namespace

std::string historyKindName(HistoryKind kind) {
  switch (kind) {
    case HistoryKind::all:
      return "all";
    case HistoryKind::sales:
      return "sales";
    case HistoryKind::voided:
      return "voided";
    case HistoryKind::refunds:
      return "refunds";
  }
  return "all";
}

std::string historyKindLabel(HistoryKind kind) {
  switch (kind) {
    case HistoryKind::all:
      return "ทั้งหมด";
    case HistoryKind::sales:
      return "บิลขาย";
    case HistoryKind::voided:
      return "ยกเลิก";
    case HistoryKind::refunds:
      return "คืนสินค้า";
  }
  return "ทั้งหมด";
}

// Voided and refunds can overlap: a voided return bill belongs to both, and to neither sales nor
// any count twice. The counts of the three need not add up to that of all.
bool belongsToHistoryKind(const Sale& sale, HistoryKind kind) {
  switch (kind) {
    case HistoryKind::all:
      return true;
    case HistoryKind::sales:
      return sale.status != SaleStatus::voided && !sale.returnInfo;
    case HistoryKind::voided:
      return sale.status == SaleStatus::voided;
    case HistoryKind::refunds:
      return sale.returnInfo != nullptr;
  }
  return false;
}

// Receipt "A-12" of member "Som" gives "a-12", the break, then "som", so a search for "12som"
// finds nothing.
std::string SalesHistoryIndex::searchKey(const Sale& sale) {
  std::string key = asciiLowerCase(sale.receiptNo);
  auto add = [&key](std::string_view part) {
    key += kKeyFieldBreak;
    key += part;
  };
  if (sale.returnInfo) add(asciiLowerCase(sale.returnInfo->sourceReceiptNo));
  if (sale.memberName) add(asciiLowerCase(*sale.memberName));
  if (sale.memberPhone) add(*sale.memberPhone);
  for (const CartLine& line : sale.lines) add(asciiLowerCase(line.name));
  return key;
}

void SalesHistoryIndex::add(const SaleRow& sale, std::string_view storeId) {
  // Null rows and bills of other shops are dropped here, so entries hold real bills and scans need
  // no null check.
  if (sale && sale->storeId == storeId) entries_.push_back({sale, reportShopDay(sale->createdAt), searchKey(*sale)});
}

SalesHistoryIndex SalesHistoryIndex::build(const std::vector<SaleRow>& merged, std::string_view storeId) {
  SalesHistoryIndex index;
  if (storeId.empty()) return index;
  index.entries_.reserve(merged.size());
  for (const SaleRow& sale : merged) index.add(sale, storeId);
  // A strict comparison: bills of the same instant count as sorted, and the stable sort keeps them
  // in their incoming order.
  const auto newer = [](const Entry& a, const Entry& b) {
    return a.sale->createdAt.microsecondsSinceEpoch() > b.sale->createdAt.microsecondsSinceEpoch();
  };
  // The merged list comes newest first already; sorting it again is a year's waste.
  if (!std::is_sorted(index.entries_.begin(), index.entries_.end(), newer)) {
    std::stable_sort(index.entries_.begin(), index.entries_.end(), newer);
  }
  return index;
}

std::optional<SalesHistoryIndex> SalesHistoryIndex::buildPeriod(const std::vector<SaleRow>& newestFirst,
                                                                std::string_view storeId, const ReportPeriod& period,
                                                                size_t limit) {
  // A period open at either end is refused, as both of its edges are needed below.
  if (storeId.empty() || !period.start() || !period.end()) return std::nullopt;
  // Skips the days after the period, then finds where it ends. For 3 to 5 May over bills of the
  // 7th, 6th, 5th, 4th, 3rd and 2nd, after stands at position 2 and before at 5, giving three
  // rows.
  const auto after = std::partition_point(newestFirst.begin(), newestFirst.end(), [&](const SaleRow& sale) {
    return sale && reportShopDay(sale->createdAt) > *period.end();
  });
  const auto before = std::partition_point(after, newestFirst.end(), [&](const SaleRow& sale) {
    return sale && reportShopDay(sale->createdAt) >= *period.start();
  });
  // Counts the rows of all shops in the period, before add filters them by shop.
  if (static_cast<size_t>(before - after) > limit) return std::nullopt;
  SalesHistoryIndex index;
  for (auto it = after; it != before; ++it) index.add(*it, storeId);
  return index;
}

// An open end leaves that side at the edge of the entries. A period without bills gives two equal
// positions, so its scan is done at once.
std::pair<size_t, size_t> SalesHistoryIndex::range(const ReportPeriod& period) const {
  auto begin = entries_.begin();
  auto end = entries_.end();
  if (period.end()) {
    begin = std::partition_point(begin, end, [&](const Entry& e) { return e.day > *period.end(); });
  }
  if (period.start()) {
    end = std::partition_point(begin, end, [&](const Entry& e) { return e.day >= *period.start(); });
  }
  return {static_cast<size_t>(begin - entries_.begin()), static_cast<size_t>(end - entries_.begin())};
}

SalesHistoryScan::SalesHistoryScan(std::shared_ptr<const SalesHistoryIndex> index, const ReportPeriod& period,
                                   std::string search, HistoryKind kind)
    : index_(std::move(index)), search_(asciiLowerCase(trimWhitespace(search))), kind_(kind) {
  // Asked of the member, because the parameter has been moved from by now.
  std::tie(next_, last_) = index_->range(period);
}

bool SalesHistoryScan::step(size_t budget) {
  const auto& entries = index_->entries();
  // With 1200 next, 1500 last and a budget of 500, the step stops at 1500. A budget of 0 would
  // make no progress.
  const size_t stop = std::min(last_, next_ + budget);
  for (; next_ < stop; ++next_) {
    const SalesHistoryIndex::Entry& entry = entries[next_];
    if (!search_.empty() && entry.key.find(search_) == std::string::npos) continue;
    const Sale& sale = *entry.sale;
    // Counted before the chosen kind filters the bill, so the other kinds' counts stay true to the
    // search.
    for (HistoryKind kind : kHistoryKinds) {
      if (belongsToHistoryKind(sale, kind)) ++tally_.counts[static_cast<size_t>(kind)];
    }
    if (!belongsToHistoryKind(sale, kind_)) continue;
    tally_.shown.push_back(entry.sale);
    // Summed in whole satang, so adding many bills gathers no rounding error.
    if (sale.status != SaleStatus::voided) tally_.netSatang += bahtToSatang(sale.total);
  }
  return done();
}

}  // namespace tamberlo
