/*
 * Supplies a default that fails at once, so a picker able to choose only one image need not
 * override it.
 */
#include "services/media/image_picker.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

Future<std::vector<PickedImageFile>> ImagePicker::pickMultiImage(const ImagePickRequest&, int) {
  return Future<std::vector<PickedImageFile>>::failed(StateError("เลือกหลายรูปไม่ได้บนเครื่องนี้"));
}

}  // namespace tamberlo
