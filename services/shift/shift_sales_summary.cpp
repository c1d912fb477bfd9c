#include "services/shift/shift_sales_summary.hpp"

#include "domain/models/money.hpp"

namespace tamberlo {
ShiftSalesSummary summarizeSalesForShift(const DateTime& openedAt, const std::vector<Sale>& sales,
                                         const DateTime& now) {
  int64_t total = 0, cash = 0, promptPay = 0, other = 0, voided = 0;
  ShiftSalesSummary summary;
  for (const Sale& sale : sales) {
    if (sale.createdAt.isBefore(openedAt) || sale.createdAt.isAfter(now)) continue;
    if (sale.status == SaleStatus::voided) {
      ++summary.voidedCount;
      voided += bahtToSatang(sale.total);
      continue;
    }
    ++summary.salesCount;
    total += bahtToSatang(sale.total);
    for (const PaymentSplit& payment : sale.payments) {
      const int64_t amount = bahtToSatang(payment.amount);
      if (payment.method == PaymentMethod::cash) {
        cash += amount;
      } else if (payment.method == PaymentMethod::promptPay) {
        promptPay += amount;
      } else {
        other += amount;
      }
    }
    if (sale.change > 0) cash -= bahtToSatang(sale.change);
  }
  summary.salesTotal = satangToBaht(total);
  summary.cashSales = satangToBaht(cash);
  summary.promptPaySales = satangToBaht(promptPay);
  summary.otherSales = satangToBaht(other);
  summary.voidedTotal = satangToBaht(voided);
  return summary;
}

}  // namespace tamberlo
