/*
 * Checks the parts of a member's portal link, has the scope confirm the shop, and joins them into
 * the address. The host goes in as given, so it must come without scheme or slashes.
 */
#include "services/print/member_cards/member_portal_link.hpp"

#include <algorithm>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

// Both bounds are inclusive, so 32 and 32 ask for exactly 32 characters. Spelled-out ranges keep
// the test to ASCII, whatever the locale.
bool isLinkText(std::string_view text, size_t minLength, size_t maxLength) {
  return text.size() >= minLength && text.size() <= maxLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
         });
}

}  // namespace

std::string memberPortalLink(const LocalShopCloudScope& scope, std::string_view storeId, std::string_view memberId,
                             std::string_view key, std::string_view host) {
  // Only letters, digits, "_" and "-" pass, so nothing needs escaping.
  if (!isLinkText(storeId, 8, 40) || !isLinkText(memberId, 1, 160) || !isLinkText(key, 32, 32)) {
    throw StateError("ข้อมูล QR บัตรสมาชิกไม่ถูกต้อง");
  }
  scope.requireKnownCloud(storeId);
  std::string link = "https://";
  link += host;
  link += "/member/#s=";
  link += storeId;
  link += "&m=";
  link += memberId;
  link += "&k=";
  link += key;
  return link;
}

}  // namespace tamberlo
