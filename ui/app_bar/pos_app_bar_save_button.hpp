#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "platform/async/scheduler.hpp"
#include "ui/icons/material_icons.hpp"

class QPushButton;

namespace tamberlo {

class PosBusyLabel;

// The save button of settings pages' app bars: brand red with the button
// gradient; while busy it is disabled and shows a spinner with "บันทึก".
class PosAppBarSaveButton : public QWidget {
  Q_OBJECT

 public:
  PosAppBarSaveButton(Scheduler& scheduler, std::function<void()> onPressed,
                      std::optional<MaterialIcon> icon = std::nullopt, bool busy = false, QWidget* parent = nullptr);

  void setBusy(bool busy);
  void setOnPressed(std::function<void()> onPressed);
  bool isBusy() const { return busy_; }
  QPushButton* button() const { return button_; }
  PosBusyLabel* busyLabel() const { return busyLabel_; }

 private:
  void refresh();

  std::function<void()> onPressed_;
  std::optional<MaterialIcon> icon_;
  bool busy_;
  QPushButton* button_;
  PosBusyLabel* busyLabel_;
};

}  // namespace tamberlo
