#pragma once

#include <cstdint>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// The sales figures a shift's close copies into the shift, in baht.
struct ShiftSalesSummary {
  double salesTotal = 0;
  int64_t salesCount = 0;
  double cashSales = 0;  // cash tenders less change
  double promptPaySales = 0;
  double otherSales = 0;  // card, custom and split tenders
  int64_t voidedCount = 0;
  double voidedTotal = 0;
};

// Sums sales one by one, so a caller can walk a long history in place.
// Sales created outside [openedAt, now] are passed over; voided sales are
// counted apart, credit notes as sales. Summed in satang.
class ShiftSalesTally {
 public:
  ShiftSalesTally(const DateTime& openedAt, const DateTime& now) : openedAt_(openedAt), now_(now) {}

  bool inWindow(const Sale& sale) const { return !sale.createdAt.isBefore(openedAt_) && !sale.createdAt.isAfter(now_); }
  void add(const Sale& sale);
  ShiftSalesSummary summary() const;

 private:
  DateTime openedAt_;
  DateTime now_;
  int64_t count_ = 0, total_ = 0, cash_ = 0, promptPay_ = 0, other_ = 0, voidedCount_ = 0, voided_ = 0;
};

// The sales created from the opening instant to now, both included, as
// ShiftSalesTally sums them.
ShiftSalesSummary summarizeSalesForShift(const DateTime& openedAt, const std::vector<Sale>& sales, const DateTime& now);

}  // namespace tamberlo
