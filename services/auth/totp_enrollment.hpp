#pragma once

#include <optional>
#include <string_view>

#include "platform/time/date_time.hpp"
#include "services/auth/shop_auth_account.hpp"

namespace tamberlo {

// The steps of two-factor enrolment on a local account: off → pending → on
// → off. Each gives the account as the step leaves it, or throws StateError
// with the Thai reason; saving it is the caller's.
ShopAuthAccount totpEnrollBegun(const ShopAuthAccount& account);
ShopAuthAccount totpEnrollConfirmed(const ShopAuthAccount& account, std::string_view typedCode, const DateTime& now);
// Nothing when no enrolment is pending.
std::optional<ShopAuthAccount> totpEnrollCancelled(const ShopAuthAccount& account);
ShopAuthAccount totpDisabled(const ShopAuthAccount& account, std::string_view typedCode, std::string_view password,
                             const DateTime& now);

}  // namespace tamberlo
