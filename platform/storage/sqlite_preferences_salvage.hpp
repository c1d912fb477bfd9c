#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tamberlo {

// The whole numbers under `prefix` that can still be read from a
// preferences file set aside as damaged: through the key index, and where
// that fails, row by row; reading stops at the first fault, and whatever
// was read before it counts. The file is opened for reading only; nothing
// is written into it.
std::map<std::string, int64_t> salvageIntPreferences(const std::string& file, std::string_view prefix);

}  // namespace tamberlo
