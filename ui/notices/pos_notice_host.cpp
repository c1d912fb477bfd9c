/*
 * Holds one page widget that fills it and floats at most one notice card above that page. Showing
 * a notice retires the old card, places a new one and starts its timer; the close button, the
 * action and the timer all end in hideCurrentSnackBar. Placement is worked out again on each
 * resize or window metrics change.
 */
#include "ui/notices/pos_notice_host.hpp"

#include <QAccessible>
#include <QLabel>
#include <algorithm>

#include "ui/layout/window_metrics_source.hpp"
#include "ui/notices/pos_notice_card.hpp"

namespace tamberlo {

PosNoticeHost::PosNoticeHost(Scheduler& scheduler, QWidget* parent) : QWidget(parent), scheduler_(scheduler) {
  setObjectName("pos_notice_host");
  WindowMetricsSource::watch(this, [this] { placeCard(); });
}

// The timer's callback captures this host, so it must not fire after destruction.
PosNoticeHost::~PosNoticeHost() { hideTimer_.cancel(); }

void PosNoticeHost::setChild(QWidget* child) {
  child_ = child;
  child->setParent(this);
  child->setGeometry(rect());
  // setParent hides a widget, so it has to be shown again.
  child->show();
  if (card_) card_->raise();
}

void PosNoticeHost::showSnackBar(const SnackBar& snackBar) {
  // Without this, the previous notice's timer would hide the new card too early.
  hideTimer_.cancel();
  retireCard();
  ++serial_;
  card_ = new PosNoticeCard(
      snackBar, PosNoticeCard::hostLook(), [this] { hideCurrentSnackBar(); }, this);
  // A new name for every notice, so each is announced anew.
  card_->setProperty("noticeKey", QString("pos-top-notice-%1").arg(serial_));
  card_->setAccessibleName(snackBar.text);
  placeCard();
  card_->show();
  card_->raise();
  QAccessibleEvent announce(card_, QAccessible::Alert);
  QAccessible::updateAccessibility(&announce);
  // With no timer started, the card stays until it is closed or replaced.
  const bool staysForAccessibility = snackBar.action && WindowMetricsSource::at(this).accessibleNavigation;
  if (!staysForAccessibility) {
    hideTimer_ = scheduler_.after(snackBar.duration, [this] { hideCurrentSnackBar(SnackBarHideReason::timeout); });
  }
}

void PosNoticeHost::hideCurrentSnackBar(SnackBarHideReason) {
  hideTimer_.cancel();
  retireCard();
}

void PosNoticeHost::retireCard() {
  if (!card_) return;
  // The card may be the sender of the click that hides it.
  card_->hide();
  card_->deleteLater();
  card_ = nullptr;
}

int PosNoticeHost::maxCardHeight() const {
  const WindowMetrics m = WindowMetricsSource::at(this);
  // A window 800 high with a keyboard of 300 and a top inset of 24 leaves 800 - 300 - 24 - 24 =
  // 452. Less than 48 is raised to 48, more than 480 cut to 480.
  const double h = m.size.height() - m.keyboardInset - m.safeInsets.top() - 2 * kMargin;
  return static_cast<int>(std::clamp(h, double(kMinHeight), double(kMaxHeight)));
}

int PosNoticeHost::maxCardWidth() const {
  const WindowMetrics m = WindowMetricsSource::at(this);
  const double lane = width() - m.safeInsets.left() - m.safeInsets.right() - 2 * kMargin;
  return static_cast<int>(std::clamp(lane, 0.0, double(kMaxWidth)));
}

void PosNoticeHost::resizeEvent(QResizeEvent*) {
  if (child_) child_->setGeometry(rect());
  placeCard();
}

void PosNoticeHost::placeCard() {
  if (!card_) return;
  const WindowMetrics m = WindowMetricsSource::at(this);
  const int left = static_cast<int>(m.safeInsets.left()) + kMargin;
  const int right = static_cast<int>(m.safeInsets.right()) + kMargin;
  const int top = static_cast<int>(m.safeInsets.top()) + kMargin;
  const int lane = std::max(0, width() - left - right);
  const int w = maxCardWidth();
  const int h = std::min(card_->heightForWidth(w), maxCardHeight());
  // At a width of 1000 without insets, the lane is 976 and the card 560, so it starts at 12 + 208
  // = 220.
  card_->setGeometry(left + (lane - w) / 2, top, w, h);
  // Only the child is grabbed, so the card is not in its own backdrop. The child fills the host
  // from its origin, which lets the card's geometry serve as the child's coordinates.
  if (child_ && card_->isFrosted()) card_->setBackdrop(child_->grab(card_->geometry()).toImage());
}

}  // namespace tamberlo
