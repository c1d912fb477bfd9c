/*
 * Guards both ends of a card payment: the amount before the charge and the result before the sale
 * closes.
 */
#include "services/payments/edc_payment_safety.hpp"

#include <cmath>

#include "domain/models/common/money.hpp"

namespace tamberlo {

std::optional<std::string> EdcPaymentSafety::validateAmount(double amount, double billTotal) {
  // NaN <= 0 is false, so isfinite is needed to refuse NaN.
  if (!std::isfinite(amount) || amount <= 0 || !std::isfinite(billTotal)) return "ยอด EDC ต้องมากกว่า 0";
  if (bahtToSatang(amount) != bahtToSatang(billTotal)) return "EDC ต้องรับยอดเท่ากับยอดบิล ไม่มีเงินทอน";
  return std::nullopt;
}

bool EdcPaymentSafety::canCloseSale(const EdcTxnMeta& meta) {
  return meta.status == EdcChargeStatus::approved && !meta.simulated && meta.cardBrand != "DEMO";
}

}  // namespace tamberlo
