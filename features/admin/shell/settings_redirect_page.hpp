#pragma once

#include <QWidget>
#include <functional>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// The page of an old settings link: a progress indicator until its first
// frame is on screen, then `replace` leads to where the settings are now.
class SettingsRedirectPage : public QWidget {
  Q_OBJECT

 public:
  SettingsRedirectPage(Scheduler& scheduler, std::function<void()> replace, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Scheduler& scheduler_;
  std::function<void()> replace_;
  bool scheduled_ = false;
};

}  // namespace tamberlo
