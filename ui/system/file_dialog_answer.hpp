#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>

#include "platform/async/future.hpp"

namespace tamberlo {

// Opens the dialog window-modal and answers the chosen path, or none when
// the user cancels. The dialog deletes itself once closed.
Future<std::optional<QString>> fileDialogAnswer(QFileDialog* dialog);

}  // namespace tamberlo
