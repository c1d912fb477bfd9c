/*
 * Postpones the focus change with a zero-length timer bound to the widget, so the call is dropped
 * if the widget is destroyed first.
 */
#include "ui/fields/focus_when_shown.hpp"

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace tamberlo {

void focusWhenShown(QWidget* widget) {
  QTimer::singleShot(0, widget, [widget] { widget->setFocus(Qt::OtherFocusReason); });
}

void focusAndSelectWhenShown(QLineEdit* field) {
  QTimer::singleShot(0, field, [field] {
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
  });
}

}  // namespace tamberlo
