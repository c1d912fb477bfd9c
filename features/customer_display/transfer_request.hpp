#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tamberlo {

// The till's transfer request carried in the snapshot's payload ("{}" when
// absent); none when the text is not JSON or not an object.
std::optional<nlohmann::ordered_json> decodeTransferRequest(const std::optional<std::string>& payload);
// The request's "requestId" as text; "" when it has none.
std::string transferRequestId(const nlohmann::ordered_json& request);

}  // namespace tamberlo
