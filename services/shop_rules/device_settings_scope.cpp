/*
 * Builds preference keys that keep a demo shop's device settings apart from those of real shops.
 * Printer settings share one key among real shops, while payment settings get one key per real
 * shop and none for a demo shop.
 */
#include "services/shop_rules/device_settings_scope.hpp"

#include "core/demo_shop.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

bool unreserved(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b" gives
// "a%20b", and "é" gives "%C3%A9".
std::string DeviceSettingsScope::encodeUriComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // Unsigned, because a negative char would index kHex out of range after the shift.
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string DeviceSettingsScope::key(const std::optional<std::string>& storeId) const {
  // An id passed in wins over the current shop; with neither, the plain key is used.
  const std::optional<std::string>& shop = storeId ? storeId : currentShop_;
  std::string result(pref_keys::kDevicePrinterSettings);
  if (shop && DemoShop::isDemo(*shop)) {
    result += kDemoInfix;
    result += *shop;
  }
  return result;
}

std::optional<std::string> DeviceSettingsScope::paymentKey(std::string_view baseKey, std::string_view storeId) {
  const std::string id = trimWhitespace(storeId);
  // No key means there is nowhere to store, so callers must handle nullopt.
  if (id.empty() || DemoShop::isDemo(id)) return std::nullopt;
  std::string result(baseKey);
  result += kShopInfix;
  result += encodeUriComponent(id);
  return result;
}

bool DeviceSettingsScope::isDemo() const { return currentShop_ && DemoShop::isDemo(*currentShop_); }

}  // namespace tamberlo
