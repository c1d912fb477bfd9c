/*
 * Draws a white header icon with a coloured status dot, and swaps the icon for a spinner while
 * busy. The dot and the spinner are child widgets, while the icon is painted by the parent. The
 * spinner's existence is the busy state, so no separate flag can disagree with it.
 */
#include "features/till/header/header_status_icon.hpp"

#include <QPainter>

#include "ui/controls/pos_spinner.hpp"
#include "ui/icons/material_icons.hpp"

namespace tamberlo {
namespace {

constexpr int kDot = 12;

class StatusDot : public QWidget {
 public:
  StatusDot(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(kDot, kDot);
    // Presses pass through to the button that holds the icon; the parent widget does the same.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QColor color() const { return color_; }
  void setColor(const QColor& color) {
    color_ = color;
    setProperty("dotColor", color);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.25);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(color_);
    // The 2 px pen is centred on the outline, so an inset of 1 keeps the rim inside the 12 px
    // square.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }

 private:
  QColor color_;
};

}  // namespace

HeaderStatusIcon::HeaderStatusIcon(Scheduler& scheduler, std::string icon, QColor dot, const QString& dotKey,
                                   int iconSize, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), icon_(std::move(icon)), iconSize_(iconSize) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(iconSize_ + 4, iconSize_ + 4);
  auto* statusDot = new StatusDot(dot, this);
  statusDot->setObjectName(dotKey);
  statusDot->setProperty("dotColor", dot);
  // With an icon size of 26 the widget is 30 wide and the dot sits at x 18, overlapping the icon's
  // corner.
  statusDot->move(width() - kDot, 0);
  dot_ = statusDot;
}

QRect HeaderStatusIcon::iconBox() const { return QRect(0, height() - iconSize_, iconSize_, iconSize_); }

void HeaderStatusIcon::setIcon(std::string icon) {
  if (icon == icon_) return;
  icon_ = std::move(icon);
  update();
}

void HeaderStatusIcon::setDotColor(const QColor& color) { static_cast<StatusDot*>(dot_)->setColor(color); }

QColor HeaderStatusIcon::dotColor() const { return static_cast<StatusDot*>(dot_)->color(); }

void HeaderStatusIcon::setBusy(bool busy) {
  if (busy == this->busy()) return;
  if (!busy) {
    // The QPointer turns null on deletion, so busy() is already false when the icon is repainted.
    delete spinner_;
    update();
    return;
  }
  spinner_ = new PosSpinner(scheduler_, 18, 2, this);
  spinner_->setColor(Qt::white);
  spinner_->setFixedSize(18, 18);
  const QRect box = iconBox();
  // QRect::center rounds down, hence the extra pixel: a 26 px box at (0, 4) has its centre at (12,
  // 16), which puts the spinner at (4, 8) with 4 px free on each side.
  spinner_->move(box.center() - QPoint(9, 9) + QPoint(1, 1));
  spinner_->show();
  // A new child is stacked on top, so the dot is raised to stay above the spinner.
  dot_->raise();
  update();
}

void HeaderStatusIcon::paintEvent(QPaintEvent*) {
  if (busy()) return;
  QPainter painter(this);
  if (!isEnabled()) painter.setOpacity(0.25);
  if (const auto glyph = MaterialIcon::find(icon_)) paintMaterialIcon(painter, *glyph, iconBox(), Qt::white);
}

}  // namespace tamberlo
