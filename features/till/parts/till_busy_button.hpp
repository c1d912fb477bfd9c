#pragma once

#include <QPushButton>
#include <QString>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

class PosSpinner;

// A filled button of the till's side screens that, while busy, is disabled
// and shows a small progress circle instead of its text.
class TillBusyButton : public QPushButton {
  Q_OBJECT

 public:
  TillBusyButton(Scheduler& scheduler, const QString& text, QWidget* parent = nullptr);

  void setLabel(const QString& text);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString label_;
  PosSpinner* spinner_;
  bool busy_ = false;
};

}  // namespace tamberlo
