/*
 * Recognises shop codes and strips text down to its digits, both judging characters with
 * isAsciiDigit.
 */
#include "core/shop_code.hpp"
#include "platform/codec/ascii_digit.hpp"

#include <algorithm>

namespace tamberlo {

bool isShopCode(std::string_view text) {
  // The length is tested first, so both index reads stay in range.
  return text.size() == 10 && text[0] == '0' && text[1] >= '6' && text[1] <= '9' &&
         std::all_of(text.begin(), text.end(), isAsciiDigit);
}

std::string digitsOnly(std::string_view text) {
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), isAsciiDigit);
  return digits;
}

}  // namespace tamberlo
