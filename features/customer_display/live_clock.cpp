/*
 * Shows a Thai time and date that follow an injected clock while the widget is visible. Showing it
 * reads the clock, redraws and arms a timer; each tick does the same and arms the next, and hiding
 * or destroying it cancels the pending one. Both texts are formatted from the stored now_, so they
 * describe the same instant.
 */
#include "features/customer_display/live_clock.hpp"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

// Carries the instant and its own UTC offset into Qt, so the text does not depend on the machine's
// time zone. QTimeZone takes seconds: UTC+7 has to arrive as 25200.
QDateTime qtLocal(const DateTime& at) {
  return QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch(),
                                        QTimeZone(static_cast<int>(at.timeZoneOffset().count())));
}

}  // namespace

LiveClock::LiveClock(Scheduler& scheduler, const Clock& clock, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), clock_(clock), now_(clock.now()) {
  setObjectName("customer_display_clock");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  time_ = new QLabel;
  time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTheme::thai(Qt::white, 22, 800).applyTo(time_);
  date_ = new QLabel;
  date_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PosTheme::thai(QColor(255, 255, 255, 220), 12).applyTo(date_);
  column->addWidget(time_);
  column->addWidget(date_);
  redraw();
}

LiveClock::~LiveClock() { timer_.cancel(); }

QString LiveClock::timeText() const {
  return QLocale(QLocale::Thai, QLocale::Thailand).toString(qtLocal(now_), "HH:mm");
}

QString LiveClock::dateText() const {
  return QLocale(QLocale::Thai, QLocale::Thailand).toString(qtLocal(now_), "ddd d MMM");
}

void LiveClock::showEvent(QShowEvent*) {
  // The stored time has stood still while hidden, so it is read again before the first redraw.
  now_ = clock_.now();
  redraw();
  // Cancelled before the handle is overwritten, so a repeated show event cannot leave two chains
  // of ticks running.
  timer_.cancel();
  timer_ = scheduler_.after(kTick, [this] { tick(); });
}

void LiveClock::hideEvent(QHideEvent*) { timer_.cancel(); }

void LiveClock::tick() {
  // The shown minute can lag by up to one tick: read at 10:00:59 it shows 10:00, and the next read
  // at 10:01:14 moves it to 10:01.
  now_ = clock_.now();
  redraw();
  timer_ = scheduler_.after(kTick, [this] { tick(); });
}

void LiveClock::redraw() {
  time_->setText(timeText());
  date_->setText(dateText());
}

}  // namespace tamberlo
