#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/models/common/json_read.hpp"

namespace tamberlo::json {

// A field stored as a JSON integer only: a real number (3.0 as well as 3.5)
// or any other type throws JsonTypeError; missing or null gives none.
std::optional<int64_t> optStrictInt(const Json& o, std::string_view key);

}  // namespace tamberlo::json
