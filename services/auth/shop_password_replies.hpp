#pragma once

#include <string>
#include <string_view>

#include "platform/cloud/cloud_value.hpp"
#include "services/auth/shop_password_session.hpp"

// Readers of the shop password functions' replies; any breach throws
// ShopPasswordAuthException "invalid_response".
namespace tamberlo::shop_password_replies {

const CloudMap& map(const CloudValue& value);
// Non-empty, equal to itself trimmed, at most 4096 characters.
const std::string& text(const CloudMap& reply, std::string_view key);
bool flag(const CloudMap& reply, std::string_view key);
void requireSameShop(const CloudMap& reply, const std::string& storeId);
ShopPasswordLoginMode loginMode(const CloudMap& reply);
ShopPasswordSession session(const CloudMap& reply, const std::string& storeId);

}  // namespace tamberlo::shop_password_replies
