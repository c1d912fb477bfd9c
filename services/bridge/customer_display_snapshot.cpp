#include "services/bridge/customer_display_snapshot.hpp"

#include "platform/codec/base64.hpp"

namespace tamberlo {

const char* toName(CustomerDisplayMode mode) {
  switch (mode) {
    case CustomerDisplayMode::cart: return "cart";
    case CustomerDisplayMode::promptPay: return "promptPay";
    case CustomerDisplayMode::paymentQr: return "paymentQr";
    case CustomerDisplayMode::thankYou: return "thankYou";
    case CustomerDisplayMode::idle: return "idle";
    case CustomerDisplayMode::lineFriend: return "lineFriend";
    case CustomerDisplayMode::calculator: return "calculator";
    case CustomerDisplayMode::service: return "service";
    case CustomerDisplayMode::memberPhone: return "memberPhone";
    case CustomerDisplayMode::serviceConsent: return "serviceConsent";
    case CustomerDisplayMode::serviceTopup: return "serviceTopup";
    case CustomerDisplayMode::serviceTransfer: return "serviceTransfer";
  }
  return "idle";
}

namespace {
template <class T>
void putIfSet(nlohmann::ordered_json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}
}  // namespace

nlohmann::ordered_json CustomerDisplaySnapshot::toJson(int64_t ts) const {
  nlohmann::ordered_json json;
  json["mode"] = toName(mode);
  json["lines"] = nlohmann::ordered_json::array();
  for (const auto& line : lines) {
    nlohmann::ordered_json l{{"name", line.name}, {"qty", line.qty}, {"listPrice", line.listPrice}};
    putIfSet(l, "promoPrice", line.promoPrice);
    json["lines"].push_back(std::move(l));
  }
  json["totalHint"] = totalHint;
  putIfSet(json, "promoTotal", promoTotal);
  putIfSet(json, "message", message);
  putIfSet(json, "shopName", shopName);
  putIfSet(json, "shopLogoB64", shopLogoB64);
  putIfSet(json, "memberName", memberName);
  putIfSet(json, "memberPhone", memberPhone);
  putIfSet(json, "memberPoints", memberPoints);
  putIfSet(json, "changeAmount", changeAmount);
  json["ts"] = ts;
  return json;
}

CustomerDisplaySnapshot CustomerDisplaySnapshot::withShopBranding(const ShopSettings& settings) const {
  CustomerDisplaySnapshot branded = *this;
  branded.shopName = settings.shopName;
  branded.shopLogoB64 = settings.logoBytes ? base64Encode(*settings.logoBytes) : std::string();
  return branded;
}

}  // namespace tamberlo
