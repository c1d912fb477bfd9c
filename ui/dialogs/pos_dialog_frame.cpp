/*
 * Lays a caller's content between a heading and a right-aligned button row and paints the white
 * card behind them. A click runs that button's result function and hands the value to close(),
 * which pops the route through the navigator. The value travels as std::any, so whoever awaits the
 * route must expect the type the button produced.
 */
#include "ui/dialogs/pos_dialog_frame.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

PosDialogFrame::PosDialogFrame(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 16);
  layout->setSpacing(16);
  title_ = new QLabel(title);
  title_->setObjectName("pos_dialog_title");
  PosTheme::textStyle(PosTextRole::headlineSmall).applyTo(title_);
  layout->addWidget(title_);
  layout->addWidget(content, 1);
  buttons_ = new QHBoxLayout;
  buttons_->setSpacing(8);
  // This stretch comes first, so later buttons gather at the right in the order they are added.
  buttons_->addStretch(1);
  layout->addLayout(buttons_);
}

void PosDialogFrame::setTitle(const QString& title) { title_->setText(title); }

QPushButton* PosDialogFrame::addButton(const QString& text, std::function<std::any()> result) {
  QPushButton* button = makePosButton(PosButtonKind::text, text);
  buttons_->addWidget(button);
  // `result` runs at the click, so it reads the content as it is then.
  connect(button, &QPushButton::clicked, this, [this, result] { close(result ? result() : std::any()); });
  return button;
}

void PosDialogFrame::close(std::any result) {
  PosNavigator* navigator = PosNavigator::of(this);
  // Pops only while this dialog's own route is on top; otherwise a late or repeated click would
  // close a different route.
  if (navigator && navigator->top() == PosNavigator::routeOf(this)) navigator->pop(std::move(result));
}

void PosDialogFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 20, 20);
  p.fillPath(shape, Qt::white);
}

}  // namespace tamberlo
