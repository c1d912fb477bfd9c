#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The codes printed on receipt coupons: "98" and ten secure-random digits.
// Typed or scanned codes are compared in their normal form.
struct ReceiptCouponCode {
  static std::string generate();
  // Trimmed and upper-cased; a text whose digits number at least ten and
  // start with "98" is those digits cut to twelve, any other text keeps only
  // A–Z, 0–9 and "-".
  static std::string normalize(std::string_view text);
  // A "CPN-" code longer than seven characters, or twelve digits starting
  // with "98", once normalised.
  static bool looksLike(std::string_view text);
};

}  // namespace tamberlo
