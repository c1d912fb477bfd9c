/*
 * Defers setFocus() with a zero timer that dies with the widget.
 */
#include "ui/focus_when_shown.hpp"

#include <QTimer>
#include <QWidget>

namespace tamberlo {

void focusWhenShown(QWidget* widget) {
  QTimer::singleShot(0, widget, [widget] { widget->setFocus(Qt::OtherFocusReason); });
}

}  // namespace tamberlo
