/*
 * Queues notices and shows them one at a time on the window's root widget. Enqueuing starts the
 * queue when no card is up; after that, each hide, by timer, button or caller, brings on the next
 * notice. The presenter itself stays hidden and serves as the owner of the queue and timer.
 */
#include "ui/notices/snack_bar_presenter.hpp"

#include <QEvent>

#include "ui/notices/pos_notice_card.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

constexpr int kBottomMargin = 12;

PosNoticeCard::Look fallbackLook() {
  QColor background = QColor::fromRgba(0xFF20242A);
  // Replaces the opaque alpha of the colour above with 78%.
  background.setAlphaF(0.78f);
  return {background, 8, 12};
}

}  // namespace

SnackBarPresenter::SnackBarPresenter(QWidget* root, Scheduler& scheduler) : QWidget(root), scheduler_(scheduler) {
  setObjectName("snack_bar_presenter");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The card is placed by hand, so the root's resizes must be watched to keep it at the bottom
  // centre.
  root->installEventFilter(this);
  hide();
}

SnackBarPresenter* SnackBarPresenter::install(QWidget* root, Scheduler& scheduler) {
  return new SnackBarPresenter(root, scheduler);
}

SnackBarPresenter* SnackBarPresenter::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    // A presenter is a direct child of its root, so looking at the direct children of each
    // ancestor is enough.
    if (auto* p = w->findChild<SnackBarPresenter*>(QString(), Qt::FindDirectChildrenOnly)) return p;
  }
  return nullptr;
}

void SnackBarPresenter::enqueue(const SnackBar& snackBar) {
  queue_.push_back(snackBar);
  if (!card_) showNext();
}

void SnackBarPresenter::hideCurrent() {
  // A hide by button leaves the timer running; uncancelled, it would cut the next notice short.
  timer_.cancel();
  if (card_) {
    card_->hide();
    card_->deleteLater();
    card_ = nullptr;
  }
  showNext();
}

void SnackBarPresenter::showNext() {
  if (queue_.empty()) return;
  const SnackBar next = queue_.front();
  queue_.pop_front();
  // The card lives on the root so its buttons take clicks.
  card_ = new PosNoticeCard(
      next, fallbackLook(), [this] { hideCurrent(); }, parentWidget());
  place();
  card_->show();
  card_->raise();
  timer_ = scheduler_.after(next.duration, [this] { hideCurrent(); });
}

void SnackBarPresenter::place() {
  if (!card_) return;
  QWidget* root = parentWidget();
  const int w = static_cast<int>(PosTheme::snackBarWidth(root->width()));
  const int h = card_->heightForWidth(w);
  card_->setGeometry((root->width() - w) / 2, root->height() - kBottomMargin - h, w, h);
}

bool SnackBarPresenter::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize) place();
  // Returning false lets the root handle the event as usual.
  return false;
}

}  // namespace tamberlo
