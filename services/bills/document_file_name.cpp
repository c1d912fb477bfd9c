/*
 * Overwrites single bytes in place, so "A/12" becomes "A_12" and the length stays.
 */
#include "services/bills/document_file_name.hpp"

namespace tamberlo {

std::string documentFileName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    // Unsigned, so the bytes of Thai text, 0x80 and up, cannot compare below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
  }
  return safe;
}

}  // namespace tamberlo
