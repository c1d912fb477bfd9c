#pragma once

#include <QString>
#include <string>

namespace tamberlo {

// The project's texts are UTF-8 std::strings; widgets take QString.
inline QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace tamberlo
