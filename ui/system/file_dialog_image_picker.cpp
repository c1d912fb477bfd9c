/*
 * Picks pictures through the Thai file dialog, starting in the user's pictures folder, and hands
 * back the files' raw bytes undecoded. A single pick goes through fileDialogAnswer, which yields
 * one path; a multiple pick listens to the dialog itself because it needs the whole selection.
 */
#include "ui/system/file_dialog_image_picker.hpp"

#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

#include "ui/system/file_dialog_answer.hpp"
#include "ui/system/thai_file_dialog.hpp"

namespace tamberlo {

namespace {

QFileDialog* imageFileDialog(QWidget* parent) {
  return makeThaiFileDialog(parent, "เลือกรูป", QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), {},
                            "รูปภาพ (*.jpg *.jpeg *.png *.webp *.bmp *.gif)", QFileDialog::AcceptOpen);
}

std::optional<ImageBytes> readImageFile(const QString& path) {
  QFile file(path);
  // For a single pick, a file that cannot be opened therefore gives the same answer as a cancelled
  // dialog.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  return ImageBytes(data.begin(), data.end());
}

}  // namespace

Future<std::optional<ImageBytes>> FileDialogImagePicker::pickImage(ImageSource, const ImagePickRequest&) {
  auto* dialog = imageFileDialog(parent_);
  dialog->setFileMode(QFileDialog::ExistingFile);
  return fileDialogAnswer(dialog).then([](const std::optional<QString>& path) -> std::optional<ImageBytes> {
    if (!path) return std::nullopt;
    return readImageFile(*path);
  });
}

Future<std::vector<PickedImageFile>> FileDialogImagePicker::pickMultiImage(const ImagePickRequest&, int limit) {
  auto* dialog = imageFileDialog(parent_);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  Promise<std::vector<PickedImageFile>> picked;
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, picked, limit](int result) mutable {
    std::vector<PickedImageFile> files;
    if (result == QDialog::Accepted) {
      for (const QString& path : dialog->selectedFiles()) {
        // Checked before reading, so files past the limit are not loaded: five chosen with a limit
        // of 3 gives the first three. A file that cannot be opened still takes a place, without
        // bytes.
        if (int(files.size()) >= limit) break;
        files.push_back({.path = path.toStdString(), .bytes = readImageFile(path)});
      }
    }
    // This dialog does not set WA_DeleteOnClose, so it is disposed of here, deferred because its
    // own signal is still running.
    dialog->deleteLater();
    picked.setValue(std::move(files));
  });
  dialog->open();
  return picked.future();
}

}  // namespace tamberlo
