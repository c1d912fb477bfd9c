/*
 * Filters the host's arguments through a UTF-8 decoder that rebuilds each code point in order to
 * judge its range.
 */
#include "runner/host_arguments.hpp"

namespace tamberlo::runner {

bool isWellFormedUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    char32_t code = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else if (lead >= 0xE0) {
      // This branch also takes 0xF5 to 0xFF, which the check after the chain rejects.
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0x80) {
      return false;
    }
    if (lead > 0xF4 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Bytes E0 80 AF have the right shape but decode to 0x2F, below 0x800, so they are rejected as
    // overlong.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

std::vector<std::string> hostArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    // A null entry is treated as empty text, which is well formed.
    const std::string_view argument = argv[i] ? argv[i] : "";
    arguments.emplace_back(isWellFormedUtf8(argument) ? argument : std::string_view());
  }
  return arguments;
}

}  // namespace tamberlo::runner
