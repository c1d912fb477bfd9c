/*
 * Reads a price-check link from its cloud document and forms the public addresses that lead to it.
 * url prefers the forms without the token and falls back on legacyUrl, which carries it; the
 * overloads without an origin take it from buildSettings.
 */
#include "services/price_check/price_check_link.hpp"

#include <cmath>

#include "domain/models/common/build_settings.hpp"
#include "platform/codec/percent_encoding.hpp"
#include "services/price_check/price_check_catalog.hpp"

namespace tamberlo {
namespace {

// A missing field and one of another type both read as empty, so an incomplete document still
// gives a link.
std::string priceCheckText(const CloudMap& data, const char* key) {
  auto found = data.find(key);
  return found != data.end() && found->second.type() == CloudValue::Type::String ? found->second.asString()
                                                                                 : std::string();
}

}  // namespace

bool isPriceCheckShortCode(std::string_view code) {
  if (code.size() != 16) return false;
  for (char c : code) {
    const bool allowed =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

PriceCheckLink PriceCheckLink::fromDocument(const CloudMap& data) {
  PriceCheckLink link;
  link.storeId = priceCheckText(data, "storeId");
  link.token = priceCheckText(data, "token");
  link.shopName = priceCheckText(data, "shopName");
  auto enabled = data.find("enabled");
  link.enabled =
      enabled != data.end() && enabled->second.type() == CloudValue::Type::Boolean && enabled->second.asBool();
  auto count = data.find("productCount");
  // NaN and infinities keep the default 0, as converting them to an integer is undefined; 12.9
  // becomes 12.
  if (count != data.end() && count->second.isNumber() && std::isfinite(count->second.asNumber())) {
    link.productCount = static_cast<int64_t>(std::trunc(count->second.asNumber()));
  }
  link.catalogSha256 = priceCheckText(data, "catalogSha256");
  return link;
}

PriceCheckLink PriceCheckLink::withShortCode(std::string code) const {
  PriceCheckLink copy = *this;
  // The code is stored unchecked; url tests its form before using it.
  copy.shortCode = std::move(code);
  return copy;
}

std::string PriceCheckLink::url(std::string_view origin) const {
  if (isPriceCheckShopPhone(storeId)) return std::string(origin) + "/" + storeId;
  // An empty code fails the length test, so a link fresh from its document moves on to legacyUrl.
  if (isPriceCheckShortCode(shortCode)) return std::string(origin) + "/p/" + shortCode;
  return legacyUrl(origin);
}

std::string PriceCheckLink::legacyUrl(std::string_view origin) const {
  // Encoding keeps a & or # in the token from ending the key early: a&b becomes a%26b.
  return std::string(origin) + "/price-check/" + percentEncodeComponent(storeId) +
         "?key=" + percentEncodeComponent(token);
}

std::string PriceCheckLink::url() const { return url(buildSettings().webBackOfficeOrigin); }

std::string PriceCheckLink::legacyUrl() const { return legacyUrl(buildSettings().webBackOfficeOrigin); }

}  // namespace tamberlo
