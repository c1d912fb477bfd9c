/*
 * Checks an address and passes it to the desktop's handler, reporting the outcome as an already
 * finished future.
 */
#include "ui/system/qt_url_launcher.hpp"

#include <QDesktopServices>
#include <QUrl>

#include "core/shell_errors.hpp"

namespace tamberlo {

Future<void> QtUrlLauncher::openUrl(const std::string& text) {
  // Strict parsing rejects malformed text instead of repairing it. Text without a scheme, or with
  // one such as file, is refused below.
  const QUrl url(QString::fromStdString(text).trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  const bool accepted = scheme == "https" || scheme == "http" || scheme == "mailto" || scheme == "tel";
  if (!url.isValid() || !accepted) return Future<void>::failed(InvalidArgumentError("Unsupported external URL"));
  if (!QDesktopServices::openUrl(url)) return Future<void>::failed(StateError("Unable to open external browser"));
  return Future<void>::done();
}

}  // namespace tamberlo
