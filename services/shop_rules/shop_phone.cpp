/*
 * Reduces typed phone text to one local digit form: 66812345678, with eleven digits, becomes
 * 0812345678, while ten-digit 6681234567 stays.
 */
#include "services/shop_rules/shop_phone.hpp"

#include "core/shop_code.hpp"

namespace tamberlo {

std::string normalizePhone(std::string_view text) {
  std::string digits = digitsOnly(text);
  if (digits.size() > 10 && digits.rfind("66", 0) == 0) digits.replace(0, 2, "0");
  return digits;
}

bool isValidThaiMobile(std::string_view text) { return isShopCode(normalizePhone(text)); }

}  // namespace tamberlo
