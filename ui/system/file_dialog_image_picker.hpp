#pragma once

#include <QPointer>
#include <QWidget>

#include "services/media/image_picker.hpp"

namespace tamberlo {

// The desktop's image picker: a file dialog over the documents folder. There
// is no camera here, so both sources open the dialog.
class FileDialogImagePicker : public ImagePicker {
 public:
  explicit FileDialogImagePicker(QWidget* parent) : parent_(parent) {}
  Future<std::optional<ImageBytes>> pickImage(ImageSource source, const ImagePickRequest& request) override;
  Future<std::vector<PickedImageFile>> pickMultiImage(const ImagePickRequest& request, int limit) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace tamberlo
