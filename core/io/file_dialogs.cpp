#include "core/io/file_dialogs.hpp"

#include "core/shell_errors.hpp"
#include "platform/files/text_file.hpp"

namespace tamberlo {

Future<PickedText> pickTextFile(FileDialogs& dialogs) {
  return dialogs.pickFile({.title = "เลือกไฟล์", .kindLabel = "ไฟล์ CSV", .patterns = {"*.csv", "*.txt"}})
      .then([](const std::optional<PickedFile>& picked) -> PickedText {
        if (!picked) return nullptr;
        if (!isValidUtf8(picked->bytes)) throw StateError(kPickedFileNotUtf8);
        return std::make_shared<const std::string>(picked->bytes);
      });
}

Future<std::optional<std::string>> downloadTextFile(FileDialogs& dialogs, std::string fileName, std::string text) {
  return dialogs.saveFile({.title = "บันทึกไฟล์", .suggestedName = std::move(fileName), .bytes = std::move(text)});
}

Future<std::optional<std::string>> downloadMemberImage(FileDialogs& dialogs, const Bytes& image, std::string fileName) {
  return dialogs.saveFile({.title = "บันทึกรูปบัตรสมาชิก", .suggestedName = std::move(fileName), .bytes = textOf(image)});
}

}  // namespace tamberlo
