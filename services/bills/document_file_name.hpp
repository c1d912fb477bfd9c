#pragma once

#include <string>

namespace tamberlo {

// A file name offered to a save or print dialog, with every path separator
// and control character replaced by "_": receipt numbers come from stored
// and cloud bills that another device may have written.
std::string documentFileName(const std::string& name);

}  // namespace tamberlo
