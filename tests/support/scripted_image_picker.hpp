#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "services/media/image_picker.hpp"

namespace tamberlo::testing {

// Answers each pick with the next scripted picture (none once the script is
// empty) and records what was asked.
class ScriptedImagePicker : public ImagePicker {
 public:
  Future<std::optional<ImageBytes>> pickImage(ImageSource source, const ImagePickRequest& request) override {
    sources.push_back(source);
    requests.push_back(request);
    if (answers.empty()) return Future<std::optional<ImageBytes>>::value(std::nullopt);
    std::optional<ImageBytes> next = std::move(answers.front());
    answers.pop_front();
    return Future<std::optional<ImageBytes>>::value(std::move(next));
  }
  std::deque<std::optional<ImageBytes>> answers;
  std::vector<ImageSource> sources;
  std::vector<ImagePickRequest> requests;
};

}  // namespace tamberlo::testing
