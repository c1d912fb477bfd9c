#pragma once

#include <string>
#include <vector>

#include "domain/models/counter_services/service_request_record.hpp"
#include "domain/models/counter_services/shop_service_fees.hpp"
#include "domain/models/counter_services/shop_service_kind.hpp"
#include "domain/models/sale/cart_line.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// Money of the counter services: "#,##0.##" as th_TH writes it.
std::string serviceMoney(double amount);
// A typed amount: "," removed, trimmed, read as a decimal number; 0 when it
// is no number.
double parseServiceAmount(const std::string& text);
// The fee line's text: "ค่าบริการโอนเงิน", "ค่าบริการเติมเงิน", "ค่าบริการชำระบิล".
const char* serviceFeeLineText(ShopServiceKind kind);
// Whether the shop charges VAT on this kind's fee.
bool serviceFeeVatEnabled(const ShopServiceFees& fees, ShopServiceKind kind);

// The service line and its fee line, made at one instant: their product ids
// share that instant's microsecond number.
std::vector<CartLine> serviceCartLines(ShopServiceKind kind, const std::string& mainText, double amount,
                                       const ServiceFeeCharge& charge, bool feeVatExempt, DateTime now);

// What a form fills of a service request; the rest is the request's own.
struct ServiceRequestFields {
  std::string customerName;
  std::string nationalId;
  std::string phone;
  std::string bankName;
  std::string accountNo;
  std::string accountName;
  std::string billRef;
  std::string note;
};

// "sr_" and ten characters of a new UUID, made at `now` in local time;
// name trimmed, national id and phone reduced to their digits.
ServiceRequestRecord serviceRequest(const std::string& storeId, ShopServiceKind kind, DateTime now, double amount,
                                    double fee, const ServiceRequestFields& fields);

}  // namespace tamberlo
