#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"

// File functions that only the web build offers; here they always fail
// with UnsupportedOperationError carrying the Thai message to show.
namespace tamberlo {

Future<void> downloadTextFile(const std::string& fileName, const std::string& text);
Future<std::optional<std::string>> pickTextFile();
// Throws at once.
void downloadMemberImage(const std::vector<uint8_t>& image, const std::string& fileName);

}  // namespace tamberlo
