#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/reports/report_period.hpp"
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// The history's kind filter, in chip order.
enum class HistoryKind { all, sales, voided, refunds };
inline constexpr std::array<HistoryKind, 4> kHistoryKinds{HistoryKind::all, HistoryKind::sales, HistoryKind::voided,
                                                          HistoryKind::refunds};
std::string historyKindName(HistoryKind kind);
std::string historyKindLabel(HistoryKind kind);
bool belongsToHistoryKind(const Sale& sale, HistoryKind kind);

// One shop's bills ordered by createdAt, newest first, each with its shop day
// and its lower-cased search key, so that a period is a range and a search a
// substring test. Built off the loop; never changed afterwards.
class SalesHistoryIndex {
 public:
  struct Entry {
    SaleRow sale;
    CivilDate day;
    std::string key;
  };

  SalesHistoryIndex() = default;
  // Keeps the bills whose storeId equals `storeId` exactly; none for an
  // empty shop code.
  static SalesHistoryIndex build(const std::vector<SaleRow>& merged, std::string_view storeId);
  // The bills of one period only, found by halving a list kept newest first
  // (as the merged list is): a short period's bills without indexing the
  // whole history. None when the period holds more than `limit` rows.
  static std::optional<SalesHistoryIndex> buildPeriod(const std::vector<SaleRow>& newestFirst, std::string_view storeId,
                                                      const ReportPeriod& period, size_t limit);
  // The lower-cased text a search looks in.
  static std::string searchKey(const Sale& sale);

  const std::vector<Entry>& entries() const { return entries_; }
  // The entries whose shop day lies in the period, as [first, last).
  std::pair<size_t, size_t> range(const ReportPeriod& period) const;

 private:
  void add(const SaleRow& sale, std::string_view storeId);

  std::vector<Entry> entries_;
};

// What one query of the history shows.
struct SalesHistoryTally {
  std::array<int, 4> counts{};  // by HistoryKind after the search
  std::vector<SaleRow> shown;   // newest first
  int64_t netSatang = 0;        // over the shown bills that are not voided
};

// One query run over the period's range a slice at a time, so a long period
// never holds the loop.
class SalesHistoryScan {
 public:
  SalesHistoryScan(std::shared_ptr<const SalesHistoryIndex> index, const ReportPeriod& period, std::string search,
                   HistoryKind kind);

  // Looks at up to `budget` more bills; true once the range is done.
  bool step(size_t budget);
  bool done() const { return next_ >= last_; }
  const SalesHistoryTally& tally() const { return tally_; }
  SalesHistoryTally take() { return std::move(tally_); }

 private:
  std::shared_ptr<const SalesHistoryIndex> index_;
  std::string search_;  // trimmed, lower-cased
  HistoryKind kind_;
  size_t next_ = 0;
  size_t last_ = 0;
  SalesHistoryTally tally_;
};

}  // namespace tamberlo
