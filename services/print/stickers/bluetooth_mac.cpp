/*
 * Normalizes and checks printer addresses; the check does not trim, so text with outer spaces must
 * go through normalizedMac() first.
 */
#include "services/print/stickers/bluetooth_mac.hpp"

#include <regex>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::string normalizedMac(std::string_view text) { return asciiUpperCase(trimWhitespace(text)); }

bool isMacAddress(std::string_view text) {
  // Static, so the pattern is compiled once.
  static const std::regex mac("^(?:[0-9a-f]{2}:){5}[0-9a-f]{2}$", std::regex::icase);
  return std::regex_match(text.begin(), text.end(), mac);
}

}  // namespace tamberlo
