/*
 * Turns a dialog's finished signal into a future, so callers can chain on the chosen path without
 * blocking.
 */
#include "ui/system/file_dialog_answer.hpp"

namespace tamberlo {

Future<std::optional<QString>> fileDialogAnswer(QFileDialog* dialog) {
  Promise<std::optional<QString>> promise;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
    // Read here while the dialog still exists; an accepted dialog with no selection answers none.
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty()) {
      promise.setValue(files.first());
    } else {
      promise.setValue(std::nullopt);
    }
  });
  dialog->open();
  return promise.future();
}

}  // namespace tamberlo
