#pragma once

#include <QWidget>

#include "platform/async/scheduler.hpp"

class QLabel;

namespace tamberlo {

class PosSpinner;

// A spinner, 8 of space and a visible label; assistive technology hears
// only the spoken label.
class PosBusyLabel : public QWidget {
  Q_OBJECT

 public:
  PosBusyLabel(Scheduler& scheduler, const QString& visibleLabel, const QString& spokenLabel,
               QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  PosSpinner* spinner() const { return spinner_; }

 private:
  PosSpinner* spinner_;
  QLabel* label_;
};

}  // namespace tamberlo
