#pragma once

#include <filesystem>
#include <string_view>

namespace tamberlo {

// The application-support folder, handed to whoever keeps files there, so
// that tests point it at a temporary folder.
class AppSupportDirectory {
 public:
  explicit AppSupportDirectory(std::filesystem::path root) : root_(std::move(root)) {}
  // The user's data location for this application.
  static AppSupportDirectory standard();

  const std::filesystem::path& path() const { return root_; }
  // A folder directly inside; the name must be one plain path segment
  // (no separator, not "." or ".."), else std::invalid_argument.
  std::filesystem::path folder(std::string_view name) const;

 private:
  std::filesystem::path root_;
};

}  // namespace tamberlo
