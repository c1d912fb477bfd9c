#pragma once

#include <filesystem>
#include <optional>

namespace tamberlo {

// One program per data folder: an exclusive lock on a file in the folder,
// held while this object lives. The kernel lets go of it when the process
// ends, however it ends, so a killed program leaves no lock behind; the
// file itself stays and means nothing on its own.
class DataFolderLock {
 public:
  static constexpr const char* kFileName = ".tamberlo.lock";

  // The folder's lock, made with the folder when missing; none while another
  // holder (another program, or another lock of this one) has it. Throws
  // FileSystemError when the folder or the file cannot be made.
  static std::optional<DataFolderLock> acquire(const std::filesystem::path& folder);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

 private:
  explicit DataFolderLock(int descriptor) : descriptor_(descriptor) {}

  int descriptor_ = -1;
};

}  // namespace tamberlo
