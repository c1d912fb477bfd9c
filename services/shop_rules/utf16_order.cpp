#include "services/shop_rules/utf16_order.hpp"

#include <cstdint>

namespace tamberlo {

namespace {

// The next code point, read leniently: a broken byte stands for itself.
uint32_t next(std::string_view text, size_t& at) {
  const auto lead = uint8_t(text[at]);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (at + length > text.size()) length = 1;
  uint32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) point = point << 6 | (uint8_t(text[at + i]) & 0x3F);
  at += length;
  return point;
}

// Letters past U+FFFF become surrogate pairs, which sort below U+E000.
uint32_t utf16Rank(uint32_t point) {
  if (point < 0xD800) return point;
  if (point >= 0x10000) return 0xD800 + (point - 0x10000);
  return point + 0x100000;
}

}  // namespace

bool utf16Less(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const uint32_t x = utf16Rank(next(a, i));
    const uint32_t y = utf16Rank(next(b, j));
    if (x != y) return x < y;
  }
  return i >= a.size() && j < b.size();
}

}  // namespace tamberlo
