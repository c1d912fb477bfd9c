/*
 * Turns the payments recorded on a sale into what each tender really contributed, with readable
 * labels. For an ordinary sale the excess over the total is first taken off the tenders, then the
 * tenders left with an amount are listed, then a shortfall is added as one more row, so the rows
 * add up to a positive sale total. Labels are views into the sale or into constants, so nothing is
 * copied.
 */
#include "services/reports/report_payments.hpp"

#include <algorithm>

namespace tamberlo {
namespace {

// Amounts closer than this count as equal.
constexpr double kSettledPaymentEpsilon = 0.000000001;
constexpr const char* kUnspecifiedPayment = "ไม่ระบุ";

bool isBlankLabel(const std::optional<std::string>& label) {
  return !label || label->find_first_not_of(" \t\n\r\f\v") == std::string::npos;
}

}  // namespace

std::string_view reportPaymentLabel(const PaymentSplit& payment) {
  switch (payment.method) {
    case PaymentMethod::cash:
      return "เงินสด";
    case PaymentMethod::promptPay:
      return "พร้อมเพย์";
    case PaymentMethod::card:
      // The view points into the payment's own label, so the payment must outlive it.
      return isBlankLabel(payment.label) ? std::string_view("บัตร / EDC") : *payment.label;
    case PaymentMethod::custom:
      return isBlankLabel(payment.label) ? std::string_view("อื่น ๆ") : *payment.label;
    case PaymentMethod::split:
      return "ผสม";
  }
  return "";
}

std::vector<ReportPayment> reportSettledPayments(const Sale& sale) {
  // A sale without recorded payments still yields one row carrying its whole total.
  if (sale.payments.empty()) return {{PaymentMethod::custom, kUnspecifiedPayment, sale.total}};
  std::vector<ReportPayment> out;
  if (sale.returnInfo) {
    for (const PaymentSplit& payment : sale.payments) {
      // A credit note uses any label that is present, even a blank one; only a missing label falls
      // back to the tender name.
      out.push_back({payment.method, payment.label ? std::string_view(*payment.label) : reportPaymentLabel(payment),
                     payment.amount});
    }
    return out;
  }
  std::vector<double> left;
  double paid = 0;
  for (const PaymentSplit& payment : sale.payments) {
    // A negative amount counts as zero here, so it cannot hide an overpayment.
    left.push_back(std::max(0.0, payment.amount));
    paid += left.back();
  }
  double excess = std::max(0.0, paid - sale.total);
  // Takes as much of the excess as this payment can cover and leaves the rest for the next call.
  const auto takeExcess = [&](size_t i) {
    const double taken = std::min(excess, left[i]);
    left[i] -= taken;
    excess -= taken;
  };
  for (size_t i = 0; i < left.size(); ++i) {
    if (sale.payments[i].method == PaymentMethod::cash) takeExcess(i);
  }
  // Total 100 paid by card 80, PromptPay 50 and cash 20 gives an excess of 50: cash drops to 0,
  // PromptPay as the last other tender drops to 20, and card stays at 80.
  for (size_t i = left.size(); i-- > 0;) {
    if (sale.payments[i].method != PaymentMethod::cash) takeExcess(i);
  }
  double settled = 0;
  for (size_t i = 0; i < left.size(); ++i) {
    // Tenders used up by the excess get no row, and the tolerance also drops remainders left by
    // floating-point subtraction.
    if (left[i] <= kSettledPaymentEpsilon) continue;
    out.push_back({sale.payments[i].method, reportPaymentLabel(sale.payments[i]), left[i]});
    settled += left[i];
  }
  if (sale.total - settled > kSettledPaymentEpsilon) {
    out.push_back({PaymentMethod::custom, kUnspecifiedPayment, sale.total - settled});
  }
  return out;
}

}  // namespace tamberlo
