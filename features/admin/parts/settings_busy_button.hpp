#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

#include "ui/controls/pos_buttons.hpp"

namespace tamberlo {

class PosSpinner;
class Scheduler;

// A settings button that, while busy, reads its busy text behind a small
// spinner in place of its icon, and is disabled.
class SettingsBusyButton : public QPushButton {
  Q_OBJECT

 public:
  SettingsBusyButton(Scheduler& scheduler, PosButtonKind kind, const QString& text, const QString& busyText,
                     const QIcon& icon = {}, QWidget* parent = nullptr);

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  PosSpinner* spinner() const { return spinner_; }

 private:
  QString text_;
  QString busyText_;
  QIcon icon_;
  PosSpinner* spinner_;
  bool busy_ = false;
};

}  // namespace tamberlo
