#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"

namespace tamberlo {

// The member picker's choices, without widgets.
namespace member_picker {

// The members whose name, phone or barcode holds the trimmed query, any
// case; every member for an empty query. The list's order is kept.
std::vector<Member> filtered(const std::vector<Member>& members, const std::string& query);
// The same, as places in the list.
std::vector<size_t> filteredIndexes(const std::vector<Member>& members, const std::string& query);

// The first member whose phone digits equal the customer's reply, end with
// it, or are its end; a phone without digits never matches.
std::optional<Member> forPhoneReply(const std::vector<Member>& members, const std::string& reply);

// The first member whose phone is exactly `phone`.
std::optional<Member> withPhone(const std::vector<Member>& members, const std::string& phone);

// The phone as registered: trimmed, every whitespace character removed.
std::string registeredPhone(const std::string& text);

// True when a search text reads as a phone: digits, "+", "-" and spaces.
bool looksLikePhone(const std::string& text);

}  // namespace member_picker
}  // namespace tamberlo
