/*
 * Builds the common widgets of a form and closes its route. scrollingColumn() sets up the form's
 * outer layout and returns the inner column, which the caller fills with its rows. close() ends
 * the form by handing a result to the navigator.
 */
#include "features/till/parts/till_sheet_parts.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "features/till/parts/till_wrapped_label.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace till_sheet {

// Call this once, on a form that has no layout yet and already has its object name, since the
// content's name is derived from it.
QVBoxLayout* scrollingColumn(QWidget* form) {
  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setObjectName(form->objectName() + "_content");
  setPosScrollTransparent(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(10);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  return column;
}

QWidget* header(const QString& title, const QString& objectName, std::function<void()> onClose) {
  auto* row = new QWidget;
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  // The stretch gives the title all the spare width, which keeps the close button at the right
  // edge.
  box->addWidget(wrappedLabel(title, 18, 800), 1);
  auto* close = makePosIconButton(materialIcon("close", pos_colors::color(pos_colors::kSlate), 20), "ปิด", row);
  close->setObjectName(objectName);
  // With the row as context, the connection and its callback go away when the row is destroyed.
  QObject::connect(close, &QToolButton::clicked, row, std::move(onClose));
  box->addWidget(close);
  return row;
}

QPlainTextEdit* noteField(const QString& objectName) {
  auto* note = new QPlainTextEdit;
  note->setObjectName(objectName);
  note->setPlaceholderText("หมายเหตุ (ถ้ามี)");
  // Two text lines plus 32 for the padding: a line spacing of 20 gives 72. The font is measured
  // here once.
  note->setFixedHeight(2 * note->fontMetrics().lineSpacing() + 32);
  note->setTabChangesFocus(true);
  return note;
}

void close(QWidget* form, std::any result) {
  PosNavigator* navigator = PosNavigator::of(form);
  // Without the top check, a second call or one made under another route would pop a route that is
  // not this form's.
  if (!navigator || navigator->top() != PosNavigator::routeOf(form)) return;
  navigator->pop(std::move(result));
}

}  // namespace till_sheet
}  // namespace tamberlo
