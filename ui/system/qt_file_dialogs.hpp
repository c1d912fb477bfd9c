#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "core/io/file_dialogs.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// The system's file dialogs over a starting folder (the documents folder in
// the program). Reading and writing happen on a worker thread, so a large
// export never holds the loop; a save replaces the file atomically.
class QtFileDialogs : public FileDialogs {
 public:
  static constexpr const char* kReadFailed = "อ่านไฟล์ไม่สำเร็จ กรุณาตรวจไฟล์แล้วลองใหม่";
  static constexpr const char* kWriteFailed = "บันทึกไฟล์ไม่สำเร็จ กรุณาเลือกที่เก็บอื่นแล้วลองใหม่";

  // `parent` gives the window the dialogs are modal over; by default the
  // active window.
  QtFileDialogs(Scheduler& scheduler, QString startFolder, std::function<QWidget*()> parent = {});

  Future<std::optional<PickedFile>> pickFile(FilePickRequest request) override;
  Future<std::optional<std::string>> saveFile(FileSaveRequest request) override;

 private:
  QWidget* parentWindow() const;

  Scheduler& scheduler_;
  QString startFolder_;
  std::function<QWidget*()> parent_;
};

}  // namespace tamberlo
