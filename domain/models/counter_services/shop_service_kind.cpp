/*
 * Maps each counter-service kind to a fixed name for data and to a Thai name for display, and
 * turns the data name back into a kind.
 */
#include "domain/models/counter_services/shop_service_kind.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

// Used in both directions, by toName and shopServiceKindFromName. A new kind needs an entry here
// and in kThaiNames.
constexpr std::pair<ShopServiceKind, const char*> kServiceKindNames[] = {
    {ShopServiceKind::transfer, "transfer"},
    {ShopServiceKind::topup, "topup"},
    {ShopServiceKind::billPay, "billPay"},
};

constexpr std::pair<ShopServiceKind, const char*> kThaiNames[] = {
    {ShopServiceKind::transfer, "โอนเงิน"},
    {ShopServiceKind::topup, "เติมเงินมือถือ"},
    {ShopServiceKind::billPay, "ชำระบิล"},
};

}  // namespace

const char* toName(ShopServiceKind kind) { return json::enumName(kind, kServiceKindNames); }

ShopServiceKind shopServiceKindFromName(std::string_view name, ShopServiceKind fallback) {
  return json::enumFromName(name, kServiceKindNames, fallback);
}

const char* thaiName(ShopServiceKind kind) { return json::enumName(kind, kThaiNames); }

}  // namespace tamberlo
