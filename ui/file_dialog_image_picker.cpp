/*
 * Lets the user choose one existing picture in a file dialog and delivers the file's raw bytes,
 * without decoding them. The requested source and options are ignored.
 */
#include "ui/file_dialog_image_picker.hpp"

#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

#include "ui/file_dialog_answer.hpp"

namespace tamberlo {

Future<std::optional<ImageBytes>> FileDialogImagePicker::pickImage(ImageSource, const ImagePickRequest&) {
  auto* dialog = new QFileDialog(parent_, "เลือกรูป",
                                 QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                 "รูปภาพ (*.jpg *.jpeg *.png *.webp *.bmp *.gif)");
  dialog->setFileMode(QFileDialog::ExistingFile);
  return fileDialogAnswer(dialog).then([](const std::optional<QString>& path) -> std::optional<ImageBytes> {
    if (!path) return std::nullopt;
    QFile file(*path);
    // A file that cannot be opened gives none, just like a cancelled dialog; a readable empty file
    // gives empty bytes instead.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    return ImageBytes(data.begin(), data.end());
  });
}

}  // namespace tamberlo
