#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "platform/async/scheduler.hpp"
#include "ui/notices/pos_notice_messenger.hpp"

namespace tamberlo {

class PosNoticeCard;

// Sits above every page of the main window and shows one notice at a time
// at the top centre. A new notice replaces the shown one at once (no queue)
// and stays for its own duration; a notice with an action stays until closed
// while the user navigates with accessibility tools.
class PosNoticeHost : public QWidget, public PosNoticeMessenger {
  Q_OBJECT

 public:
  static constexpr int kMargin = 12;
  static constexpr int kMaxWidth = 560;
  static constexpr int kMinHeight = 48;
  static constexpr int kMaxHeight = 480;

  explicit PosNoticeHost(Scheduler& scheduler, QWidget* parent = nullptr);
  ~PosNoticeHost() override;

  void setChild(QWidget* child);
  QWidget* child() const { return child_; }

  void showSnackBar(const SnackBar& snackBar) override;
  void hideCurrentSnackBar(SnackBarHideReason reason = SnackBarHideReason::hide) override;

  // The card on screen, or none.
  PosNoticeCard* currentCard() const { return card_; }
  int serial() const { return serial_; }
  // The largest card height for the current window.
  int maxCardHeight() const;
  // The largest card width for the current window.
  int maxCardWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeCard();
  void retireCard();

  Scheduler& scheduler_;
  QPointer<QWidget> child_;
  PosNoticeCard* card_ = nullptr;
  int serial_ = 0;
  TimerHandle hideTimer_;
};

}  // namespace tamberlo
