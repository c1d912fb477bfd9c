#pragma once

#include <QWidget>
#include <functional>

#include "app/session_restore.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

class AssetBundle;

// The root of the main window: restores the previous session in the
// background, shows the splash (or, for the customer display, a dark-red
// waiting screen) until that is done, then the application. The router is
// built only once the restore has ended, whatever its outcome.
class SessionBootstrap : public QWidget {
  Q_OBJECT

 public:
  // Builds what is shown once ready.
  using ReadyView = std::function<QWidget*()>;

  SessionBootstrap(Scheduler& scheduler, const AssetBundle& assets, SessionRestoreSources sources,
                   SessionRestoreTargets targets, bool customerDisplayOnly, ReadyView readyView, Logger& logger,
                   QWidget* parent = nullptr);

  bool isReady() const { return ready_; }
  QWidget* content() const { return content_; }

 private:
  void becomeReady();
  void setContent(QWidget* content);

  ReadyView readyView_;
  bool ready_ = false;
  QWidget* content_ = nullptr;
};

}  // namespace tamberlo
