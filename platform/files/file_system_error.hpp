#pragma once

#include <stdexcept>
#include <string>

namespace tamberlo {

// A file-system operation that failed; `code` is the system's errno (0 when
// the failure is not an OS error).
class FileSystemError : public std::runtime_error {
 public:
  FileSystemError(const std::string& message, std::string path, int code = 0)
      : std::runtime_error("FileSystemException: " + message + ", path = '" + path + "'"),
        path_(std::move(path)),
        code_(code) {}

  const std::string& path() const { return path_; }
  int code() const { return code_; }

 private:
  std::string path_;
  int code_;
};

}  // namespace tamberlo
