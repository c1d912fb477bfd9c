/*
 * Builds open and save dialogs from a request, then chains the file work onto the dialog's answer.
 * Widgets are handled on the calling thread and the reading or writing runs through the scheduler,
 * with a cancelled dialog skipping that step. Failures to read or write surface as StateError with
 * the Thai messages from the header. The object must outlive an open dialog, since the
 * continuations use its scheduler.
 */
#include "ui/system/qt_file_dialogs.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "core/shell_errors.hpp"
#include "platform/async/background.hpp"
#include "platform/async/off_loop.hpp"
#include "platform/files/durable_write.hpp"
#include "ui/system/file_dialog_answer.hpp"
#include "ui/system/thai_file_dialog.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// A suggested name stays a name: separators and control characters become
// "-", so a shop or period name in it cannot point the dialog elsewhere.
QString dialogFileName(const std::string& suggested) {
  QString name = qs(suggested);
  for (QChar& c : name) {
    // For example "a/b:c.csv" becomes "a-b-c.csv"; a tab or line break is replaced too.
    if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control) c = '-';
  }
  // A blank name becomes "file", which has no suffix, so saveFile then offers the filter for all
  // files.
  return name.trimmed().isEmpty() ? QStringLiteral("file") : name;
}

// Goes through UTF-16 so that Thai names survive on Windows, where a narrow string would be read
// in the local code page.
std::filesystem::path dialogFilePath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// Read whole on a worker, checked there as the request asks, and shared
// from there on; the last holder frees the bytes off the loop too.
PickedFile readPickedFile(Scheduler& scheduler, const QString& path, const FilePickRequest& request) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw StateError(QtFileDialogs::kReadFailed);
  // Sized up front to avoid holding a large file twice; a size of 0 or less starts empty and
  // leaves the reading to readAll below.
  std::string bytes(static_cast<size_t>(std::max<qint64>(file.size(), 0)), '\0');
  const qint64 read = file.read(bytes.data(), static_cast<qint64>(bytes.size()));
  if (read < 0) throw StateError(QtFileDialogs::kReadFailed);
  // The file may have shrunk since its size was taken, and the unread tail would otherwise stay as
  // zero bytes.
  bytes.resize(static_cast<size_t>(read));
  // A file that grew meanwhile, or one without a size, is read to its end.
  const QByteArray rest = file.readAll();
  // readAll reports a failure only as missing data, so the error state must be asked before the
  // bytes are accepted.
  if (file.error() != QFileDevice::NoError) throw StateError(QtFileDialogs::kReadFailed);
  bytes.append(rest.constData(), static_cast<size_t>(rest.size()));
  checkPickedBytes(request, bytes);
  return {QFileInfo(path).fileName().toStdString(), freedOffLoop(scheduler, std::move(bytes))};
}

}  // namespace

QtFileDialogs::QtFileDialogs(Scheduler& scheduler, QString startFolder, std::function<QWidget*()> parent)
    : scheduler_(scheduler), startFolder_(std::move(startFolder)), parent_(std::move(parent)) {}

// Asked anew for each dialog, so it follows whichever window is current at that moment.
QWidget* QtFileDialogs::parentWindow() const { return parent_ ? parent_() : QApplication::activeWindow(); }

Future<std::optional<PickedFile>> QtFileDialogs::pickFile(FilePickRequest request) {
  QStringList patterns;
  for (const std::string& pattern : request.patterns) patterns << qs(pattern);
  // Qt's filter syntax: the label "Table" with "*.csv" and "*.txt" gives "Table (*.csv *.txt)".
  const QString filter = qs(request.kindLabel) + " (" + patterns.join(' ') + ")";
  QFileDialog* dialog =
      makeThaiFileDialog(parentWindow(), qs(request.title), startFolder_, {}, filter, QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  return fileDialogAnswer(dialog).then([this, request = std::move(request)](
                                           const std::optional<QString>& path) -> Future<std::optional<PickedFile>> {
    if (!path) return Future<std::optional<PickedFile>>::value(std::nullopt);
    return runInBackground(scheduler_, [&scheduler = scheduler_, path = *path, request]() -> std::optional<PickedFile> {
      return readPickedFile(scheduler, path, request);
    });
  });
}

Future<std::optional<std::string>> QtFileDialogs::saveFile(FileSaveRequest request) {
  const QString name = dialogFileName(request.suggestedName);
  // Taken from the cleaned name, after the last dot: "may.csv" gives "csv", a filter on *.csv, and
  // that ending added when the user types a name without one.
  const QString suffix = QFileInfo(name).suffix();
  const QString filter =
      suffix.isEmpty() ? QStringLiteral("ทุกไฟล์ (*)") : "ไฟล์ " + suffix.toUpper() + " (*." + suffix + ")";
  QFileDialog* dialog =
      makeThaiFileDialog(parentWindow(), qs(request.title), startFolder_, name, filter, QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!suffix.isEmpty()) dialog->setDefaultSuffix(suffix);
  // Shared, so the continuation and the worker task pass a pointer along instead of copying a
  // large export.
  auto bytes = std::make_shared<std::string>(std::move(request.bytes));
  return fileDialogAnswer(dialog).then(
      [this, bytes](const std::optional<QString>& path) -> Future<std::optional<std::string>> {
        if (!path) return Future<std::optional<std::string>>::value(std::nullopt);
        return runInBackground(scheduler_, [path = *path, bytes]() -> std::optional<std::string> {
          try {
            writeFileAtomically(dialogFilePath(path), *bytes);
          } catch (const std::exception&) {
            // Replaces the technical cause with the one message meant for the user.
            throw StateError(kWriteFailed);
          }
          return path.toStdString();
        });
      });
}

}  // namespace tamberlo
