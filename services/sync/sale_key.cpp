#include "services/sync/sale_key.hpp"

#include <nlohmann/json.hpp>

#include "platform/codec/base64.hpp"
#include "services/auth/shop_phone.hpp"

namespace tamberlo {

SaleKey SaleKey::of(std::string_view storeId, std::string_view saleId) {
  const std::string code = normalizePhone(storeId);
  std::string scope = code.empty() ? "unscoped:" + std::string(storeId) : "store:" + code;
  return SaleKey{std::string(saleId), std::move(scope)};
}

std::string SaleKey::storageSuffix() const {
  return base64UrlEncode(nlohmann::ordered_json::array({scope, saleId}).dump(), true);
}

size_t SaleKeyHash::operator()(const SaleKey& key) const {
  const size_t a = std::hash<std::string>{}(key.saleId);
  const size_t b = std::hash<std::string>{}(key.scope);
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

}  // namespace tamberlo
