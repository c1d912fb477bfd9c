/*
 * Escapes text for a URL byte by byte, so one multi-byte UTF-8 character becomes several escapes.
 */
#include "platform/codec/percent_encoding.hpp"

namespace tamberlo {

std::string percentEncodeComponent(std::string_view text) {
  static constexpr char kPercentHexDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Explicit ranges keep the locale from changing which bytes pass unescaped.
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // The high half comes first: a space, 0x20, gives "%20".
      out.push_back(kPercentHexDigits[byte >> 4]);
      out.push_back(kPercentHexDigits[byte & 0xF]);
    }
  }
  return out;
}

}  // namespace tamberlo
