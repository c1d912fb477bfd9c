#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/io/file_dialogs.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// This platform's document share: the file-save dialog, offering the PDF
// under its file name in the documents folder. The path written, or none
// when the user cancelled.
Future<std::optional<std::string>> sharePdf(FileDialogs& dialogs, const std::vector<std::uint8_t>& pdf,
                                            std::string fileName);

}  // namespace tamberlo
