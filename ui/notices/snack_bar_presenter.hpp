#pragma once

#include <QPointer>
#include <QWidget>
#include <deque>

#include "platform/async/scheduler.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

class PosNoticeCard;

// The fallback presenter of a window without a notice host (the customer
// display): notices queue and show one after another at the bottom centre,
// clamp(window width − 24, 1, 320) wide.
class SnackBarPresenter : public QWidget {
  Q_OBJECT

 public:
  // Puts a presenter over `root`, the window's root widget.
  static SnackBarPresenter* install(QWidget* root, Scheduler& scheduler);
  // The presenter installed on `widget` or a widget around it.
  static SnackBarPresenter* of(const QWidget* widget);

  void enqueue(const SnackBar& snackBar);
  void hideCurrent();
  PosNoticeCard* currentCard() const { return card_; }
  size_t queued() const { return queue_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  SnackBarPresenter(QWidget* root, Scheduler& scheduler);
  void showNext();
  void place();

  Scheduler& scheduler_;
  std::deque<SnackBar> queue_;
  PosNoticeCard* card_ = nullptr;
  TimerHandle timer_;
};

}  // namespace tamberlo
