/*
 * Turns a shop and sale id into a queue key, and that key into storage text and back; text that
 * does not decode to two strings gives no key.
 */
#include "services/sync/sale_key.hpp"

#include <nlohmann/json.hpp>

#include "platform/codec/base64.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {

SaleKey SaleKey::of(std::string_view storeId, std::string_view saleId) {
  const std::string code = normalizePhone(storeId);
  // The prefixes keep a raw storeId apart from a normalised code with the same characters.
  std::string scope = code.empty() ? "unscoped:" + std::string(storeId) : "store:" + code;
  return SaleKey{std::string(saleId), std::move(scope)};
}

std::string SaleKey::storageSuffix() const {
  return base64UrlEncode(nlohmann::ordered_json::array({scope, saleId}).dump(), true);
}

std::optional<SaleKey> SaleKey::fromStorageSuffix(std::string_view suffix) {
  const auto bytes = base64UrlDecode(suffix);
  if (!bytes) return std::nullopt;
  const auto parts = nlohmann::ordered_json::parse(bytes->begin(), bytes->end(), nullptr, false);
  // A failed parse gives a discarded value, which is no array, so it ends here too.
  if (!parts.is_array() || parts.size() != 2 || !parts[0].is_string() || !parts[1].is_string()) return std::nullopt;
  // The array holds scope first, the struct saleId first.
  return SaleKey{parts[1].get<std::string>(), parts[0].get<std::string>()};
}

size_t SaleKeyHash::operator()(const SaleKey& key) const {
  const size_t a = std::hash<std::string>{}(key.saleId);
  const size_t b = std::hash<std::string>{}(key.scope);
  return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

}  // namespace tamberlo
