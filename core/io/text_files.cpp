/*
 * Wraps the dialogs in two callables that capture them by reference, so they must outlive the
 * returned TextFiles.
 */
#include "core/io/text_files.hpp"

namespace tamberlo {

TextFiles textFilesThrough(FileDialogs& dialogs) {
  return {.pick = [&dialogs] { return pickTextFile(dialogs); },
          .download =
              [&dialogs](std::string fileName, std::string text) {
                return downloadTextFile(dialogs, std::move(fileName), std::move(text));
              }};
}

}  // namespace tamberlo
