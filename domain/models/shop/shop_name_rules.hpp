#pragma once

#include <optional>
#include <string>
#include <string_view>

// A shop still carrying the product's own name (or none) has no real name
// yet; customer-facing texts then prefer another name or a neutral word.
namespace tamberlo {

bool isBootstrapShopName(std::string_view name);
// One of the two names as given: the second when it is real and the first
// is a placeholder, else the first non-blank one, else the first.
const std::string& preferRealShopName(const std::string& first, const std::string& second);
// The name the customer display, member cards and slips show.
std::string resolveCustomerDisplayShopName(const std::optional<std::string>& sessionName,
                                           const std::string& settingsName);

}  // namespace tamberlo
