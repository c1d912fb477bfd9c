/*
 * Takes the merchant and branch codes out of a TrueMoney box QR's text and builds such a text from
 * them, leaving the QR format itself to BoxBillPaymentQr.
 */
#include "services/payments/true_money_box_qr.hpp"

#include <algorithm>

#include "services/payments/box_bill_payment_qr.hpp"

namespace tamberlo {
namespace {

// The 19 digits after the letter, else nothing.
std::optional<std::string> codeDigits(std::string_view text, char letter) {
  // The size test comes first, so an empty text never reaches front().
  const bool ok = text.size() == 20 && text.front() == letter &&
                  std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
  return ok ? std::optional(std::string(text.substr(1))) : std::nullopt;
}

}  // namespace

std::optional<std::pair<std::string, std::string>> TrueMoneyBoxQr::read(std::string_view text) {
  const MerchantQrSubFields account = BoxBillPaymentQr::read(text);
  if (account.valueOf("01") != kBillerId) return std::nullopt;
  const auto merchant = codeDigits(account.valueOf("02"), 'M');
  const auto branch = codeDigits(account.valueOf("03"), 'S');
  if (!merchant || !branch) return std::nullopt;
  // Each letter gives way to two fixed digits, so both results have 21 digits.
  return std::pair("01" + *merchant, "30" + *branch);
}

std::string TrueMoneyBoxQr::build(std::string_view billerId, std::string_view merchantCode,
                                  std::string_view branchCode) {
  // Separate statements fix the order of these calls; as arguments of one call they could run in
  // any order, and so could their errors.
  const std::string merchant = BoxBillPaymentQr::reference(merchantCode, "รหัสร้านค้า");
  const std::string biller = BoxBillPaymentQr::biller(billerId);
  const std::string branch = BoxBillPaymentQr::reference(branchCode, "รหัสสาขา");
  return BoxBillPaymentQr::build(biller, merchant, branch, "");
}

}  // namespace tamberlo
