#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tamberlo {

// A text that tells whether two member payloads hold the same members,
// events, deletions and aliases, whatever their order; ids lists and the
// document's frame take no part.
std::string memberPayloadFingerprint(const nlohmann::ordered_json& payload);

}  // namespace tamberlo
