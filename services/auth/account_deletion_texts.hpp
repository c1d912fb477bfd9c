#pragma once

#include <string>
#include <string_view>

#include "services/auth/account_deletion_records.hpp"

namespace tamberlo {

// The owner panel's line for the server's state of the request.
std::string accountDeletionStatusLine(const AccountDeletionReceipt& receipt, bool localCleaned);
// The owner panel's message for a failure code.
std::string accountDeletionMessage(std::string_view code);
// The device-only removal panel's message for a failure code.
std::string localAccountDeletionMessage(std::string_view code);

}  // namespace tamberlo
