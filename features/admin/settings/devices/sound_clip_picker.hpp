#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// "เลือกเสียง": every built-in clip, the current one marked, each with a
// listen button; completes with the tapped clip's id, none on "ปิด".
Future<std::optional<std::string>> showSoundClipPicker(QWidget* context, const QString& eventLabel,
                                                       const std::string& currentClipId,
                                                       std::function<void(const std::string& clipId)> listen);

}  // namespace tamberlo
