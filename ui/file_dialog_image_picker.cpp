#include "ui/file_dialog_image_picker.hpp"

#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

namespace tamberlo {

Future<std::optional<ImageBytes>> FileDialogImagePicker::pickImage(ImageSource, const ImagePickRequest&) {
  Promise<std::optional<ImageBytes>> promise;
  auto* dialog = new QFileDialog(parent_, "เลือกรูป",
                                 QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                 "รูปภาพ (*.jpg *.jpeg *.png *.webp *.bmp *.gif)");
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int accepted) {
    std::optional<ImageBytes> bytes;
    const QStringList files = dialog->selectedFiles();
    if (accepted == QDialog::Accepted && !files.isEmpty()) {
      QFile file(files.first());
      if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        bytes = ImageBytes(data.begin(), data.end());
      }
    }
    promise.setValue(std::move(bytes));
  });
  dialog->open();
  return promise.future();
}

}  // namespace tamberlo
