#pragma once

#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_value.hpp"

namespace tamberlo {

// Stores keep records as JSON; these carry them to and from the cloud.
// Integers stay integers and doubles stay doubles both ways.

// Throws std::invalid_argument for an unsigned integer beyond the signed
// 64-bit range.
CloudValue cloudValueFromJson(const nlohmann::ordered_json& json);
// Throws std::invalid_argument unless `json` is an object.
CloudMap cloudMapFromJson(const nlohmann::ordered_json& json);

// A timestamp becomes its ISO-8601 text in UTC ("…Z"), bytes their Base64
// text, a non-finite double null (as JSON has no such number), and the
// server-time sentinel null (it has no time before the commit).
nlohmann::ordered_json cloudValueToJson(const CloudValue& value);
nlohmann::ordered_json cloudMapToJson(const CloudMap& map);

}  // namespace tamberlo
