/*
 * Builds the requests for the pick and save dialogs and passes their futures on, so a cancel
 * reaches the caller as null or none.
 */
#include "core/io/file_dialogs.hpp"

#include "core/shell_errors.hpp"
#include "platform/files/text_file.hpp"

namespace tamberlo {

void checkPickedBytes(const FilePickRequest& request, std::string_view bytes) {
  // Bytes are refused only if the request asked for text; other files pass unchecked.
  if (request.utf8Text && !isValidUtf8(bytes)) throw StateError(kPickedFileNotUtf8);
}

// The reader has checked the text; the loop only passes its bytes on.
Future<PickedText> pickTextFile(FileDialogs& dialogs) {
  return dialogs
      .pickFile({.title = "เลือกไฟล์", .kindLabel = "ไฟล์ CSV", .patterns = {"*.csv", "*.txt"}, .utf8Text = true})
      .then([](const std::optional<PickedFile>& picked) -> PickedText { return picked ? picked->bytes : nullptr; });
}

Future<std::optional<std::string>> downloadTextFile(FileDialogs& dialogs, std::string fileName, std::string text) {
  return dialogs.saveFile({.title = "บันทึกไฟล์", .suggestedName = std::move(fileName), .bytes = std::move(text)});
}

Future<std::optional<std::string>> downloadMemberImage(FileDialogs& dialogs, const Bytes& image, std::string fileName) {
  // The save request carries its bytes as a std::string, hence the conversion.
  return dialogs.saveFile({.title = "บันทึกรูปบัตรสมาชิก", .suggestedName = std::move(fileName), .bytes = textOf(image)});
}

}  // namespace tamberlo
