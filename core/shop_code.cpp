#include "core/shop_code.hpp"

#include <algorithm>

namespace tamberlo {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool isShopCode(std::string_view text) {
  return text.size() == 10 && text[0] == '0' && text[1] >= '6' && text[1] <= '9' &&
         std::all_of(text.begin(), text.end(), isDigit);
}

std::string digitsOnly(std::string_view text) {
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), isDigit);
  return digits;
}

}  // namespace tamberlo
