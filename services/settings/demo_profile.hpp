#pragma once

#include <string>

#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// The demo shop's fixed profile fields forced onto settings of a demo shop
// id; settings of any other shop come back unchanged.
ShopSettings protectDemoProfile(const ShopSettings& settings);

// The default profile named "ร้านเดโม่ TAMBERLO", protected.
ShopSettings demoDefaultSettings(const std::string& storeId);

}  // namespace tamberlo
