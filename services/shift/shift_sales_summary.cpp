/*
 * Sums a shift's sales in whole satang, so that adding many amounts gathers no floating-point
 * error, and turns the totals into baht only in summary(). Each sale passes the time window first,
 * then goes either to the voided figures or to the sales and tender totals.
 */
#include "services/shift/shift_sales_summary.hpp"

#include "domain/models/common/money.hpp"

namespace tamberlo {

void ShiftSalesTally::add(const Sale& sale) {
  if (!inWindow(sale)) return;
  if (sale.status == SaleStatus::voided) {
    ++voidedCount_;
    voided_ += bahtToSatang(sale.total);
    // Leaving here keeps a voided sale's payments out of the tender totals.
    return;
  }
  ++count_;
  total_ += bahtToSatang(sale.total);
  for (const PaymentSplit& payment : sale.payments) {
    const int64_t amount = bahtToSatang(payment.amount);
    if (payment.method == PaymentMethod::cash) {
      cash_ += amount;
    } else if (payment.method == PaymentMethod::promptPay) {
      promptPay_ += amount;
    } else {
      other_ += amount;
    }
  }
  // Payments hold what was handed over, so change comes off cash: a 100 baht note for an 80 baht
  // sale adds 10000, then takes 2000, leaving 8000 satang.
  if (sale.change > 0) cash_ -= bahtToSatang(sale.change);
}

ShiftSalesSummary ShiftSalesTally::summary() const {
  return {.salesTotal = satangToBaht(total_),
          .salesCount = count_,
          .cashSales = satangToBaht(cash_),
          .promptPaySales = satangToBaht(promptPay_),
          .otherSales = satangToBaht(other_),
          .voidedCount = voidedCount_,
          .voidedTotal = satangToBaht(voided_)};
}

ShiftSalesSummary summarizeSalesForShift(const DateTime& openedAt, const std::vector<Sale>& sales,
                                         const DateTime& now) {
  ShiftSalesTally tally(openedAt, now);
  for (const Sale& sale : sales) tally.add(sale);
  return tally.summary();
}

}  // namespace tamberlo
