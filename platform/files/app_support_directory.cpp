/*
 * Finds the data root through Qt and builds paths of folders directly under it; nothing is created
 * on disk here.
 */
#include "platform/files/app_support_directory.hpp"

#include <QStandardPaths>
#include <stdexcept>
#include <string>

namespace tamberlo {

AppSupportDirectory AppSupportDirectory::standard() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return AppSupportDirectory(std::filesystem::path(base.toStdString()) / "tamberlo");
}

std::filesystem::path AppSupportDirectory::folder(std::string_view name) const {
  // Both kinds of slash are refused on every platform; an embedded null would end the path early
  // in C system calls.
  bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
               name.find('\0') == std::string_view::npos;
  if (!plain) throw std::invalid_argument("not a plain folder name: " + std::string(name));
  return root_ / std::string(name);
}

}  // namespace tamberlo
