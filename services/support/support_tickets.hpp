#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/bytes.hpp"

namespace tamberlo {

// A kind of support ticket, as the support page lists it.
struct SupportCategory {
  std::string key;
  std::string label;
};

const std::vector<SupportCategory>& supportCategories();

// A tracking key: 32 secure random bytes as 64 lower-case hex digits. It is
// the ticket's document id and all another device needs to find it.
std::string newSupportKey(const std::function<Bytes(size_t)>& random);
bool validSupportKey(std::string_view key);

}  // namespace tamberlo
