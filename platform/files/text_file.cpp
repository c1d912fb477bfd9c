/*
 * Reads a whole file through raw system calls, then decodes it once to check the encoding, so text
 * is handed out only after its last byte has passed.
 */
#include "platform/files/text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/file_system_error.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {

std::optional<std::string> readUtf8File(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return std::nullopt;
  std::string text;
  int code = 0;
  if (fd >= 0) {
    char buffer[64 * 1024];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Zero bytes mean the end of the file and no error; errno is kept here before close can
        // change it.
        code = n < 0 ? errno : 0;
        break;
      }
      text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
  } else {
    code = errno;
  }
  if (code != 0) {
    throw FileSystemError(std::string("Cannot read file: ") + std::strerror(code), file.string(), code);
  }
  if (!isValidUtf8(text)) throw FormatError("Invalid UTF-8 in " + file.string());
  return text;
}

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    size_t length;
    // The smallest code point that needs this length; a lower result means an overlong form.
    uint32_t min;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, min = 0x10000, cp = c & 0x07;
    } else {
      // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
      return false;
    }
    // Checked before the loop below, which would otherwise read past the end of a cut-off
    // sequence.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // E2 82 AC decodes to 0x20AC and passes; C0 AF decodes to 0x2F, below the two-byte minimum
    // 0x80, and is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace tamberlo
