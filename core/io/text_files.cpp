#include "core/io/text_files.hpp"

#include "core/io/platform_stubs.hpp"

namespace tamberlo {

TextFiles platformStubTextFiles() {
  return {.pick = [] { return pickTextFile(); },
          .download = [](std::string fileName, std::string text) {
            return downloadTextFile(fileName, text).then([fileName] { return std::optional<std::string>(fileName); });
          }};
}

}  // namespace tamberlo
