#pragma once

#include <string>

#include "domain/models/common/immutable_text.hpp"
#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// The shop's logo as Base64 (standard alphabet, padded); "" without a logo.
// The till pushes a snapshot on every cart change, so the last logo's text
// is kept, shared by the snapshots, and a logo with the same bytes is not
// encoded again.
ImmutableText shopLogoBase64(const ShopSettings& shop);

}  // namespace tamberlo
