/*
 * Turns what a counter-service form holds into the records a sale needs. Typed text becomes a
 * number, a service and its computed charge become a pair of cart lines, and the form's fields
 * become a service request. These functions keep no state; the caller supplies the time.
 */
#include "features/till/counter_services/shop_service_cart.hpp"

#include <charconv>

#include "core/format/display_money.hpp"
#include "core/shop_code.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {

std::string serviceMoney(double amount) { return formatDisplayMoney(amount); }

// The whole text must be a number: "1,250.50" gives 1250.5 and "12abc" gives 0. A minus sign is
// accepted, so callers must check the range.
double parseServiceAmount(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c != ',') plain += c;
  }
  plain = trimWhitespace(plain);
  if (plain.empty()) return 0;
  double value = 0;
  const char* first = plain.data();
  const char* last = first + plain.size();
  // std::from_chars rejects a leading plus sign, so it is skipped here.
  if (*first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return 0;
  return value;
}

const char* serviceFeeLineText(ShopServiceKind kind) {
  switch (kind) {
    case ShopServiceKind::transfer:
      return "ค่าบริการโอนเงิน";
    case ShopServiceKind::topup:
      return "ค่าบริการเติมเงิน";
    case ShopServiceKind::billPay:
      return "ค่าบริการชำระบิล";
  }
  // Reached only if the kind holds a value that none of the cases name.
  return "ค่าบริการ";
}

bool serviceFeeVatEnabled(const ShopServiceFees& fees, ShopServiceKind kind) {
  switch (kind) {
    case ShopServiceKind::transfer:
      return fees.transferVatEnabled;
    case ShopServiceKind::topup:
      return fees.topupVatEnabled;
    case ShopServiceKind::billPay:
      return fees.billPayVatEnabled;
  }
  return false;
}

// The service line comes first and its fee line second, each with quantity 1.
std::vector<CartLine> serviceCartLines(ShopServiceKind kind, const std::string& mainText, double amount,
                                       const ServiceFeeCharge& charge, bool feeVatExempt, DateTime now) {
  const std::string stamp = std::string(toName(kind)) + "_" + std::to_string(now.microsecondsSinceEpoch());
  CartLine service;
  // The line id is unique per line, whereas two pairs of one kind made in the same microsecond
  // would share product ids.
  service.lineId = newUuidV4();
  service.productId = "svc_" + stamp;
  service.name = mainText;
  service.unitPrice = amount;
  service.qty = 1;
  service.unit = "รายการ";
  // The service amount itself is marked exempt; VAT concerns only the fee line.
  service.vatExempt = true;
  CartLine fee;
  fee.lineId = newUuidV4();
  fee.productId = "svc_fee_" + stamp;
  fee.name = serviceFeeLineText(kind);
  // The price is the charge's feeTotal, with its VAT part recorded separately below.
  fee.unitPrice = charge.feeTotal;
  fee.qty = 1;
  fee.unit = "รายการ";
  fee.vatExempt = feeVatExempt;
  fee.serviceVatAmount = charge.feeVat;
  return {service, fee};
}

ServiceRequestRecord serviceRequest(const std::string& storeId, ShopServiceKind kind, DateTime now, double amount,
                                    double fee, const ServiceRequestFields& fields) {
  ServiceRequestRecord record;
  record.id = "sr_" + newUuidV4().substr(0, 10);
  record.storeId = storeId;
  record.kind = kind;
  record.createdAt = now.toLocal();
  record.amount = amount;
  record.fee = fee;
  record.customerName = trimWhitespace(fields.customerName);
  record.nationalId = digitsOnly(fields.nationalId);
  // A phone typed as "081-234" is stored as "081234"; the bank, account, bill and note fields are
  // stored as given.
  record.phone = digitsOnly(fields.phone);
  record.bankName = fields.bankName;
  record.accountNo = fields.accountNo;
  record.accountName = fields.accountName;
  record.billRef = fields.billRef;
  record.note = fields.note;
  return record;
}

}  // namespace tamberlo
