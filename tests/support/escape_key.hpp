#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tamberlo::testing {

// Esc as the keyboard sends it: to the focused widget, else to `window`,
// with Qt's character for it.
inline void pressEscape(QWidget& window) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  QApplication::sendEvent(target, &release);
}

}  // namespace tamberlo::testing
