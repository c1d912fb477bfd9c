/*
 * Derives a member's card code from a phone number and compares scanned text with it.
 */
#include "domain/models/members/member_barcode.hpp"

#include <algorithm>
#include <cctype>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

// The parameter is unsigned because std::isspace is undefined for negative values, which bytes of
// Thai text can give as plain char.
bool isSeparator(unsigned char c) { return c == '+' || c == '(' || c == ')' || c == '-' || std::isspace(c); }

std::string trimmedUpper(std::string_view text) {
  std::string out = trimWhitespace(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

}  // namespace

std::string MemberBarcode::phoneCode(std::string_view phone) {
  std::string digits;
  for (unsigned char c : trimWhitespace(phone)) {
    if (!isSeparator(c)) digits.push_back(static_cast<char>(c));
  }
  // "081-234-5678" gives 0812345678 and "+66 81 234 5678" gives 66812345678; a letter left among
  // the digits makes the code empty.
  const bool valid = digits.size() >= 9 && digits.size() <= 15 &&
                     std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); });
  return valid ? digits : "";
}

bool MemberBarcode::matches(std::string_view phone, std::string_view scanned) {
  // The scan keeps its inner hyphens, so "081-234-5678" does not match the code 0812345678.
  const std::string code = trimmedUpper(scanned);
  if (code.empty()) return false;
  const std::string expected = phoneCode(phone);
  return !expected.empty() && code == expected;
}

bool MemberBarcode::looksLike(std::string_view code) { return trimmedUpper(code).starts_with("MBR"); }

}  // namespace tamberlo
