/*
 * Converts tender kinds to and from their names through one shared table, so that the written and
 * the accepted texts stay the same.
 */
#include "domain/models/payments/payment_method.hpp"

#include <utility>

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

// A new enumerator needs a row here, since both directions look it up in this table.
constexpr std::pair<PaymentMethod, const char*> kMethodNames[] = {
    {PaymentMethod::cash, "cash"},     {PaymentMethod::promptPay, "promptPay"}, {PaymentMethod::card, "card"},
    {PaymentMethod::custom, "custom"}, {PaymentMethod::split, "split"},
};

}  // namespace

const char* toName(PaymentMethod method) { return json::enumName(method, kMethodNames); }

PaymentMethod paymentMethodFromName(std::string_view name, PaymentMethod fallback) {
  return json::enumFromName(name, kMethodNames, fallback);
}

std::string toLogText(PaymentMethod method) { return std::string("PaymentMethod.") + toName(method); }

}  // namespace tamberlo
