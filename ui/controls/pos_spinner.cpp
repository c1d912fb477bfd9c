/*
 * Turns an open arc by one step per tick, each tick booking the next, so timer_ holds the one
 * pending link of the chain. Steps of 18 degrees every 50 milliseconds make a turn in 20 ticks,
 * about a second.
 */
#include "ui/controls/pos_spinner.hpp"

#include <QPainter>

namespace tamberlo {
namespace {

constexpr std::chrono::milliseconds kFrame{50};
constexpr int kStepDegrees = 18;

}  // namespace

PosSpinner::PosSpinner(Scheduler& scheduler, int diameter, double strokeWidth, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), diameter_(diameter), strokeWidth_(strokeWidth) {
  setFixedSize(diameter, diameter);
}

// The pending callback captures this and must not run after the widget is gone.
PosSpinner::~PosSpinner() { timer_.cancel(); }

void PosSpinner::setColor(const QColor& color) {
  color_ = color;
  update();
}

void PosSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_.value_or(palette().color(QPalette::WindowText)), strokeWidth_, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  const double inset = strokeWidth_ / 2 + 0.5;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus makes it turn
  // clockwise.
  p.drawArc(box, -angle_ * 16, 270 * 16);
}

void PosSpinner::showEvent(QShowEvent*) {
  // Without this a repeated show could leave two chains running and double the speed.
  timer_.cancel();
  timer_ = scheduler_.after(kFrame, [this] { tick(); });
}

void PosSpinner::hideEvent(QHideEvent*) { timer_.cancel(); }

void PosSpinner::tick() {
  angle_ = (angle_ + kStepDegrees) % 360;
  update();
  timer_ = scheduler_.after(kFrame, [this] { tick(); });
}

}  // namespace tamberlo
