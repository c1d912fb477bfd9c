#pragma once

#include <string_view>

namespace tamberlo {

// Paths that customers and accounting offices open from links: a shop's
// ten-digit phone number (with or without a trailing slash), the customer
// display and everything under "/share/", "/price-check/", "/p/" and "/m/".
bool isPublicLocation(std::string_view path);

// A ten-digit number that begins with 0.
bool isShopPhoneSegment(std::string_view segment);

}  // namespace tamberlo
