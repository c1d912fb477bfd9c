/*
 * Converts between UTF-8 text and code points. Decoding takes the length from the lead byte,
 * gathers six bits from each following byte and then judges the finished value; encoding chooses
 * one to four bytes by the size of the code point.
 */
#include "platform/codec/utf8.hpp"

#include <cstdint>

namespace tamberlo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Lead {
  size_t length;
  char32_t bits;
  char32_t minimum;  // below it the sequence is overlong
};

Lead readLead(unsigned char byte) {
  if (byte < 0x80) return {1, byte, 0};
  if ((byte & 0xE0) == 0xC0) return {2, char32_t(byte & 0x1F), 0x80};
  if ((byte & 0xF0) == 0xE0) return {3, char32_t(byte & 0x0F), 0x800};
  if ((byte & 0xF8) == 0xF0) return {4, char32_t(byte & 0x07), 0x10000};
  // Length 0 marks a byte that cannot start a sequence: a continuation byte, or 0xF8 and above.
  return {0, 0, 0};
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const Lead lead = readLead(static_cast<unsigned char>(text[at]));
    // The length is checked before the loop, which could otherwise read past the end of the text.
    bool ok = lead.length > 0 && at + lead.length <= text.size();
    char32_t c = lead.bits;
    for (size_t k = 1; ok && k < lead.length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      ok = (next & 0xC0) == 0x80;
      // E0 B8 81 starts with bits 0, becomes 0x38 and then 0x38 << 6 | 1 = 0xE01.
      c = (c << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (C0 80 gives 0, below the minimum 0x80), surrogates and values above
    // 0x10FFFF.
    ok = ok && c >= lead.minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    out.push_back(ok ? c : kReplacement);
    // After a fault only one byte is skipped, so a valid character right behind a broken lead byte
    // is still found.
    at += ok ? lead.length : 1;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace tamberlo
