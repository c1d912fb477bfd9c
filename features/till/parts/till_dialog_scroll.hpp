#pragma once

class QWidget;

namespace tamberlo {

// A dialog's content in a scroll view no taller than the window allows.
QWidget* tillDialogScroll(QWidget* content, QWidget* context);

}  // namespace tamberlo
