/*
 * Tests a path against one fixed page, a few prefixes and the shop phone form; globalRedirect lets
 * matches open without a session.
 */
#include "core/router/public_location.hpp"
#include "platform/codec/ascii_digit.hpp"

#include <algorithm>
#include <array>

namespace tamberlo {
namespace {

constexpr std::array<std::string_view, 4> kPublicPrefixes{"/share/", "/price-check/", "/p/", "/m/"};

}  // namespace

bool isShopPhoneSegment(std::string_view segment) {
  // The size test comes first, so front() never reads an empty segment.
  return segment.size() == 10 && segment.front() == '0' && std::all_of(segment.begin(), segment.end(), isAsciiDigit);
}

bool isPublicLocation(std::string_view path) {
  if (path == "/customer-display") return true;
  for (std::string_view prefix : kPublicPrefixes) {
    if (path.starts_with(prefix)) return true;
  }
  if (!path.starts_with('/')) return false;
  std::string_view segment = path.substr(1);
  // Only one slash is removed: "/0123456789//" is not public.
  if (segment.ends_with('/')) segment.remove_suffix(1);
  return isShopPhoneSegment(segment);
}

}  // namespace tamberlo
