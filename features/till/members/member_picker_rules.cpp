/*
 * Decides which members match a search, a customer's phone reply or a phone being registered. The
 * functions share no state and keep the given order, so where several members match a phone, the
 * first wins.
 */
#include "features/till/members/member_picker_rules.hpp"

#include <algorithm>
#include <cctype>

#include "domain/models/common/record_text.hpp"

namespace tamberlo::member_picker {
namespace {

// Keeps ASCII digits only: "+66 81-234" becomes "6681234".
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

// Only the field is lower-cased, so `query` must be lower-case already.
bool holds(const std::string& field, const std::string& query) {
  return asciiLowerCase(field).find(query) != std::string::npos;
}

}  // namespace

std::vector<size_t> filteredIndexes(const std::vector<Member>& members, const std::string& query) {
  const std::string q = asciiLowerCase(trimWhitespace(query));
  std::vector<size_t> found;
  // The result's size is known beforehand only for an empty query, which keeps every member.
  found.reserve(q.empty() ? members.size() : 0);
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& member = members[i];
    if (q.empty() || holds(member.name.value_or(""), q) || holds(member.phone, q) || holds(member.barcode, q)) {
      found.push_back(i);
    }
  }
  return found;
}

std::vector<Member> filtered(const std::vector<Member>& members, const std::string& query) {
  std::vector<Member> found;
  for (size_t i : filteredIndexes(members, query)) found.push_back(members[i]);
  return found;
}

std::optional<Member> forPhoneReply(const std::vector<Member>& members, const std::string& reply) {
  for (const auto& member : members) {
    const std::string digits = digitsOf(member.phone);
    if (digits.empty()) continue;
    // A stored "081-234-5678" is compared as "0812345678", so the reply "5678" matches its end.
    // The reply itself is not stripped, so it should hold bare digits.
    if (digits == reply || endsWith(digits, reply) || endsWith(reply, digits)) return member;
  }
  return std::nullopt;
}

std::optional<Member> withPhone(const std::vector<Member>& members, const std::string& phone) {
  for (const auto& member : members) {
    // Punctuation counts: "081-234" and "081234" are different phones here.
    if (member.phone == phone) return member;
  }
  return std::nullopt;
}

std::string registeredPhone(const std::string& text) {
  std::string phone = trimWhitespace(text);
  // Taken as unsigned char because std::isspace is undefined for negative values, which bytes of
  // non-ASCII text can be.
  phone.erase(std::remove_if(phone.begin(), phone.end(), [](unsigned char c) { return std::isspace(c); }), phone.end());
  return phone;
}

// True for empty text as well, so startRegistering() tests for that first.
bool looksLikePhone(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' '; });
}

}  // namespace tamberlo::member_picker
