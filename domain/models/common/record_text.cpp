/*
 * Trims, filters and changes the case of UTF-8 text without ever failing on broken bytes. Trimming
 * decodes whole code points from both ends and stops at the first that is not white space; the
 * digit and case functions work byte by byte, which is enough because multi-byte sequences hold no
 * ASCII bytes.
 */
#include "domain/models/common/record_text.hpp"

#include <cstdint>

namespace tamberlo {
namespace {

bool isWhitespace(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  // A stray continuation byte or an invalid lead; decodeAt then reports it as broken.
  return 1;
}

// The code point that starts at `at`, and its length in bytes. Broken
// sequences read as one byte that is never white space.
uint32_t decodeAt(std::string_view s, size_t at, size_t& length) {
  const auto lead = static_cast<unsigned char>(s[at]);
  length = sequenceLength(lead);
  if (length == 1 || at + length > s.size()) {
    length = 1;
    return lead < 0x80 ? lead : 0xFFFFFFFF;
  }
  // Drops the length bits of the lead byte. For E3 80 80 the mask 0x0F leaves 3, and two shifts by
  // six give U+3000, a white space.
  uint32_t c = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[at + k]);
    if ((next & 0xC0) != 0x80) {
      length = 1;
      return 0xFFFFFFFF;
    }
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

// Start of the code point that ends just before `end`.
size_t previousStart(std::string_view s, size_t end) {
  size_t at = end - 1;
  while (at > 0 && end - at < 4 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  size_t length = 0;
  decodeAt(s, at, length);
  // The sequence must end exactly at `end`. In E3 80 80 80 the lead covers only three bytes, so
  // the last byte is taken alone, reads as broken and stops the trim.
  return at + length == end ? at : end - 1;
}

}  // namespace

std::string trimWhitespace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t length = 0;
    if (!isWhitespace(decodeAt(text, begin, length))) break;
    begin += length;
  }
  size_t end = text.size();
  while (end > begin) {
    const size_t start = previousStart(text, end);
    size_t length = 0;
    if (!isWhitespace(decodeAt(text, start, length))) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

bool isBlank(std::string_view text) { return trimWhitespace(text).empty(); }

std::string keepAsciiDigits(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

std::string asciiLowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string asciiUpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace tamberlo
