#pragma once

#include <QLabel>
#include <string>

#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {

// A wrapped, centred label of the display in its text style.
QLabel* displayLabel(const QString& text, const PosTextStyle& style, const char* objectName = nullptr);
QLabel* displayLabel(const std::string& text, const PosTextStyle& style, const char* objectName = nullptr);

}  // namespace tamberlo
