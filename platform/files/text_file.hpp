#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tamberlo {

// The whole file as UTF-8 text; nullopt when there is no such file. Throws
// FileSystemError when it cannot be read and FormatError when it is not
// valid UTF-8.
std::optional<std::string> readUtf8File(const std::filesystem::path& file);

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool isValidUtf8(std::string_view text);

}  // namespace tamberlo
