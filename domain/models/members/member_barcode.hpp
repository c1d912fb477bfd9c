#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// A member's card code is their phone number's digits; there is no separate
// member number to look up.
struct MemberBarcode {
  // The phone without blanks, "+", brackets and hyphens when 9 to 15 digits
  // remain; otherwise empty. No country-code rewriting.
  static std::string phoneCode(std::string_view phone);
  // Whether a scanned code is that phone's code.
  static bool matches(std::string_view phone, std::string_view scanned);
  // A retired "MBR…" card code, which the till no longer accepts.
  static bool looksLike(std::string_view code);
};

}  // namespace tamberlo
