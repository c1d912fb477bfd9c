#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/async/future.hpp"
#include "platform/codec/bytes.hpp"

namespace tamberlo {

// The payment QR picture this device keeps for a channel of a shop
// (channel id, store id), or none.
using PaymentQrLookup = std::function<Future<std::optional<Bytes>>(std::string channelId, std::string storeId)>;

}  // namespace tamberlo
