/*
 * Draws new coupon codes and brings typed or scanned text to the one form in which codes are
 * compared. looksLike normalises its input itself, so it takes raw text.
 */
#include "services/promo/receipt_coupon_code.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "platform/crypto/secure_random.hpp"

namespace tamberlo {
namespace {

constexpr size_t kCodeLength = 12;
constexpr size_t kMinDigitRun = 10;
constexpr std::string_view kIssuedPrefix = "98";
constexpr std::string_view kManualPrefix = "CPN-";
constexpr size_t kShortestManualCode = 8;

bool isCodeDigit(char c) { return c >= '0' && c <= '9'; }
// Plain ASCII ranges, so the result does not depend on the locale and bytes of Thai text never
// match.
bool isUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || isCodeDigit(c); }

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

}  // namespace

std::string ReceiptCouponCode::generate() {
  return std::string(kIssuedPrefix) + secureRandomDigits(kCodeLength - kIssuedPrefix.size());
}

std::string ReceiptCouponCode::normalize(std::string_view text) {
  const std::string upper = upperCase(trimWhitespace(text));
  const std::string digits = keepAsciiDigits(upper);
  // Separators and extra digits fall away: "98-12345-67890-1" becomes "981234567890". A run of 10
  // or 11 digits is returned as short as it is, and looksLike then turns it down.
  if (digits.size() >= kMinDigitRun && digits.starts_with(kIssuedPrefix)) return digits.substr(0, kCodeLength);
  std::string kept;
  for (char c : upper) {
    if (isUpperOrDigit(c) || c == '-') kept.push_back(c);
  }
  return kept;
}

bool ReceiptCouponCode::looksLike(std::string_view text) {
  const std::string code = normalize(text);
  // The prefix counts towards the length, so "CPN-1234" with its 8 characters is the shortest
  // accepted.
  if (code.starts_with(kManualPrefix)) return code.size() >= kShortestManualCode;
  return code.size() == kCodeLength && code.starts_with(kIssuedPrefix) &&
         std::all_of(code.begin(), code.end(), isCodeDigit);
}

}  // namespace tamberlo
