/*
 * Finds members by free text or by phone and tidies typed phone numbers, working only on the
 * arguments. Matches keep the list's order, and the single-member lookups return a copy of the
 * first hit, so that order settles ties.
 */
#include "features/till/member_picker_rules.hpp"

#include <algorithm>
#include <cctype>

#include "domain/models/record_text.hpp"

namespace tamberlo::member_picker {
namespace {

std::string digitsOf(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Only the field is lowered here, so `query` must already be in lower case.
bool holds(const std::string& field, const std::string& query) {
  return asciiLowerCase(field).find(query) != std::string::npos;
}

}  // namespace

std::vector<Member> filtered(const std::vector<Member>& members, const std::string& query) {
  const std::string q = asciiLowerCase(trimWhitespace(query));
  if (q.empty()) return members;
  std::vector<Member> found;
  for (const auto& member : members) {
    if (holds(member.name.value_or(""), q) || holds(member.phone, q) || holds(member.barcode, q)) {
      found.push_back(member);
    }
  }
  return found;
}

std::optional<Member> forPhoneReply(const std::vector<Member>& members, const std::string& reply) {
  for (const auto& member : members) {
    const std::string digits = digitsOf(member.phone);
    // An empty string is the tail of any reply, so a member without digits would otherwise match
    // everything.
    if (digits.empty()) continue;
    // Either side may carry extra leading digits: "081-234-5678" becomes "0812345678" and matches
    // the reply "812345678". The reply is compared as given, so it needs to be non-empty and plain
    // digits.
    if (digits == reply || endsWith(digits, reply) || endsWith(reply, digits)) return member;
  }
  return std::nullopt;
}

std::optional<Member> withPhone(const std::vector<Member>& members, const std::string& phone) {
  for (const auto& member : members) {
    if (member.phone == phone) return member;
  }
  return std::nullopt;
}

std::string registeredPhone(const std::string& text) {
  std::string phone = trimWhitespace(text);
  // Inner spaces go too but hyphens stay: " 081 234-5678 " becomes "081234-5678".
  phone.erase(std::remove_if(phone.begin(), phone.end(), [](unsigned char c) { return std::isspace(c); }),
              phone.end());
  return phone;
}

bool looksLikePhone(const std::string& text) {
  // Empty text passes as well, since all_of holds for an empty range.
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' '; });
}

}  // namespace tamberlo::member_picker
