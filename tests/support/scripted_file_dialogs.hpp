#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/io/file_dialogs.hpp"

namespace tamberlo::testing {

// File dialogs a test answers in advance. A pick answers the next scripted
// file, cancel or failure (a cancel when nothing is scripted), its bytes
// checked as the request asks, as the program's reader does; a save is
// kept as written under its suggested name unless the test scripted a
// cancel or a failure for it.
class ScriptedFileDialogs : public FileDialogs {
 public:
  struct Cancel {};
  struct Failure {
    std::string message;
  };
  using PickAnswer = std::variant<PickedFile, Cancel, Failure>;
  using SaveAnswer = std::variant<std::string, Cancel, Failure>;  // the path written

  void answerPick(PickAnswer answer) { picks_.push_back(std::move(answer)); }
  // A picked file of these bytes.
  static PickedFile file(std::string name, std::string bytes) {
    return {std::move(name), std::make_shared<const std::string>(std::move(bytes))};
  }
  void answerSave(SaveAnswer answer) { saves_.push_back(std::move(answer)); }

  Future<std::optional<PickedFile>> pickFile(FilePickRequest request) override;
  Future<std::optional<std::string>> saveFile(FileSaveRequest request) override;

  // Every pick asked for, in order.
  const std::vector<FilePickRequest>& pickRequests() const { return pickRequests_; }
  // The saves that wrote a file, in order.
  const std::vector<FileSaveRequest>& written() const { return written_; }
  int saveRequests() const { return saveRequests_; }

 private:
  std::deque<PickAnswer> picks_;
  std::deque<SaveAnswer> saves_;
  std::vector<FilePickRequest> pickRequests_;
  std::vector<FileSaveRequest> written_;
  int saveRequests_ = 0;
};

}  // namespace tamberlo::testing
