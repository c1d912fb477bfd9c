#pragma once

#include <string>

#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// The profile of a shop that has none yet: the base a profile decodes over
// and the settings of a new shop.
ShopSettings defaultShopProfile(const std::string& storeId);

}  // namespace tamberlo
