#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/codec/bytes.hpp"

namespace tamberlo {

// A picked file's text, shared: a future hands out copies of its value, and
// an import's file is megabytes.
using PickedText = std::shared_ptr<const std::string>;

// A file the user picked: its name without folder and its bytes exactly as
// stored (a byte-order mark kept), read once and shared from then on.
struct PickedFile {
  std::string name;
  std::shared_ptr<const std::string> bytes;
};

struct FilePickRequest {
  std::string title;
  // What the dialog offers, such as "ไฟล์ CSV" with {"*.csv", "*.txt"}.
  std::string kindLabel;
  std::vector<std::string> patterns;
  // Only UTF-8 text will do: the reader checks the bytes where it reads
  // them, off the loop, so a large file costs the loop nothing.
  bool utf8Text = false;
};

struct FileSaveRequest {
  std::string title;
  // The name offered in the documents folder; its extension sets the kind.
  std::string suggestedName;
  std::string bytes;
};

// Picking and saving the user's files: the program shows the system's file
// dialogs, tests script them. A cancel answers none and reads or writes
// nothing; a file that cannot be read or written fails the call with a Thai
// StateError.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  virtual Future<std::optional<PickedFile>> pickFile(FilePickRequest request) = 0;
  // Writes the bytes exactly, replacing a file the user chose to overwrite
  // whole or not at all; answers the path written.
  virtual Future<std::optional<std::string>> saveFile(FileSaveRequest request) = 0;
};

inline constexpr const char* kPickedFileNotUtf8 = "ไฟล์นี้ไม่ได้บันทึกเป็นข้อความ UTF-8 กรุณาบันทึกเป็น CSV UTF-8 แล้วเลือกใหม่";

// What a reader of picked files does with the bytes it read: a request for
// UTF-8 text refuses any other with a StateError(kPickedFileNotUtf8).
void checkPickedBytes(const FilePickRequest& request, std::string_view bytes);

// A CSV or text file's text, or null when the user cancels; a file that is
// not UTF-8 fails with kPickedFileNotUtf8, so no garbled name is imported.
Future<PickedText> pickTextFile(FileDialogs& dialogs);
// Saves a text file (a CSV export, with whatever byte-order mark it holds)
// under a name the user confirms; the path written, or none when cancelled.
Future<std::optional<std::string>> downloadTextFile(FileDialogs& dialogs, std::string fileName, std::string text);
// Saves a member card's picture; the path written, or none when cancelled.
Future<std::optional<std::string>> downloadMemberImage(FileDialogs& dialogs, const Bytes& image, std::string fileName);

}  // namespace tamberlo
