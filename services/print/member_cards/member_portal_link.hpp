#pragma once

#include <string>
#include <string_view>

#include "core/storage/local_shop_cloud_scope.hpp"

namespace tamberlo {

// The link a member card's QR opens: the member portal on `host`, with the
// shop, the member and the card key in the fragment, which the browser keeps
// to itself (it never reaches the host's logs). Throws StateError for a
// malformed part or a shop known to stay on this device.
std::string memberPortalLink(const LocalShopCloudScope& scope, std::string_view storeId, std::string_view memberId,
                             std::string_view key, std::string_view host);

}  // namespace tamberlo
