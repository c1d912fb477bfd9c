/*
 * Writes files so that their contents are flushed before the call returns, and replaces files in
 * one step. An atomic write runs the other two functions in order: the bytes go to a temporary
 * sibling and are flushed, then the rename swaps it in and the folder is flushed. Failing system
 * calls become FileSystemError with the errno, and a guard object closes descriptors when one is
 * thrown.
 */
#include "platform/files/durable_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/codec/hex.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/files/file_entries.hpp"
#include "platform/files/file_system_error.hpp"

namespace tamberlo {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void raiseErrno(const std::string& what, const fs::path& path) {
  // Saved first, since building the message may change errno.
  int code = errno;
  throw FileSystemError(what + ": " + std::strerror(code), path.string(), code);
}

// Closes the descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now so that a failing close is seen.
  int release() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

void syncFolder(const fs::path& folder) {
  // A bare file name has an empty parent path, which here means the current folder.
  Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) raiseErrno("Cannot open folder", folder);
  if (::fsync(dir.get()) != 0) raiseErrno("Cannot flush folder", folder);
}

}  // namespace

void writeFileDurably(const fs::path& file, ByteView bytes, FileAccess access) {
  // The mode counts only when open creates the file; an existing one keeps its rights.
  const mode_t mode = access == FileAccess::ownerOnly ? 0600 : 0644;
  Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (fd.get() < 0) raiseErrno("Cannot open file", file);
  const uint8_t* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) raiseErrno("Cannot write file", file);
    // write may take fewer bytes than asked; the next round sends the rest.
    data += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd.get()) != 0) raiseErrno("Cannot flush file", file);
  // Some file systems report a write error only at close, and the destructor would drop it.
  if (fd.release() != 0) raiseErrno("Cannot close file", file);
}

void renameDurably(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) raiseErrno("Cannot rename file", from);
  syncFolder(to.parent_path());
}

void writeFileAtomically(const fs::path& file, ByteView bytes, FileAccess access) {
  fs::path temp = file;
  temp += "." + hexEncode(secureRandomBytes(16)) + ".tmp";
  try {
    writeFileDurably(temp, bytes, access);
    renameDurably(temp, file);
  } catch (...) {
    std::error_code ignored;
    // If the rename worked and only the folder flush failed, the temporary name is already gone
    // and the target holds the new contents. The separate error code keeps a failing removal from
    // replacing the exception being rethrown.
    fs::remove(temp, ignored);
    throw;
  }
}

}  // namespace tamberlo
