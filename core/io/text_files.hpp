#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/io/file_dialogs.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// Picking and saving text files, as the pages reach them; tests script it.
struct TextFiles {
  // The picked file's text, or null (cancelled).
  std::function<Future<PickedText>()> pick;
  // Saves `text` under a name the user confirms, `fileName` proposed; the
  // file written, or none (cancelled).
  std::function<Future<std::optional<std::string>>(std::string fileName, std::string text)> download;
};

// Text files through the program's file dialogs, which outlive the pages.
TextFiles textFilesThrough(FileDialogs& dialogs);

}  // namespace tamberlo
