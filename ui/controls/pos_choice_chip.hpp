#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace tamberlo {

// A choice chip without a check mark: white with dark text, dark with white
// text while checked. The caller keeps one of a row checked.
QPushButton* makePosChoiceChip(const QString& text, QWidget* parent = nullptr);

}  // namespace tamberlo
