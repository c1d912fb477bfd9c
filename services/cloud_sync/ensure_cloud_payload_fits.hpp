#pragma once

#include <cstddef>

#include <nlohmann/json.hpp>

namespace tamberlo {

// The largest document this device sends: well below the cloud's own limit
// of 1,048,576 bytes, so a document never fails there half-way.
inline constexpr size_t kSafeCloudPayloadBytes = 716800;

// Fails with a StateError naming the size in KB when the map's UTF-8 JSON is
// larger than kSafeCloudPayloadBytes; the caller then sends nothing.
void ensureCloudPayloadFits(const nlohmann::ordered_json& map);
// The same check for a document measured without building it.
void ensureCloudPayloadBytesFit(size_t bytes);

}  // namespace tamberlo
