#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tamberlo {

// The QR picture of a payment channel stored on this device for a shop
// (channel id, store id), or none; never fails.
using PaymentQrPictureLoader =
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& channelId, const std::string& storeId)>;

}  // namespace tamberlo
