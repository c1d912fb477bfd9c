#pragma once

#include <exception>

// Cloud errors are told apart by their text, lower-cased: the kit's codes
// and messages are what the callers have to go on.
namespace tamberlo {

// Worth another attempt: unavailable, deadline exceeded, exhausted, aborted,
// cancelled, network or connection trouble, time-outs, 500, 503, 429.
bool isTransientCloudError(const std::exception_ptr& error);

// The database refused for want of rights or of a signed-in user.
bool isPermissionCloudError(const std::exception_ptr& error);

}  // namespace tamberlo
