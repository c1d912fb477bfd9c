/*
 * Paints its own background and centres a spinner with the splash screen's size and stroke on it.
 */
#include "app/customer_display_waiting_screen.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "app/splash_screen.hpp"
#include "ui/controls/pos_spinner.hpp"

namespace tamberlo {

CustomerDisplayWaitingScreen::CustomerDisplayWaitingScreen(Scheduler& scheduler, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* spinner = new PosSpinner(scheduler, SplashScreen::kSpinnerSize, SplashScreen::kSpinnerStroke);
  spinner->setColor(Qt::white);
  // Adding it to the layout makes this widget the spinner's parent, which then deletes it.
  layout->addWidget(spinner, 0, Qt::AlignCenter);
}

void CustomerDisplayWaitingScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(kBackground));
}

}  // namespace tamberlo
