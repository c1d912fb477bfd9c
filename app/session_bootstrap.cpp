/*
 * Shows a waiting screen, posts the session restore to the scheduler, and swaps in the real view
 * when the restore completes. The view factory runs at that point, so what it builds can read the
 * restored state.
 */
#include "app/session_bootstrap.hpp"

#include <QPointer>
#include <QVBoxLayout>

#include "app/customer_display_waiting_screen.hpp"
#include "app/splash_screen.hpp"

namespace tamberlo {

SessionBootstrap::SessionBootstrap(Scheduler& scheduler, const AssetBundle& assets, SessionRestoreSources sources,
                                   SessionRestoreTargets targets, bool customerDisplayOnly, ReadyView readyView,
                                   Logger& logger, QWidget* parent)
    : QWidget(parent), readyView_(std::move(readyView)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (customerDisplayOnly) {
    setContent(new CustomerDisplayWaitingScreen(scheduler));
  } else {
    setContent(new SplashScreen(scheduler, assets));
  }
  // The restore starts once the waiting screen is up and is not waited for.
  QPointer<SessionBootstrap> self(this);
  scheduler.post([self, sources = std::move(sources), targets, customerDisplayOnly, &logger]() mutable {
    // The widget may be destroyed before the posted task runs or while the restore waits, so the
    // guarded pointer is checked at both ends.
    if (!self) return;
    auto stillPresent = [self] { return !self.isNull(); };
    restoreSession(std::move(sources), targets, customerDisplayOnly, stillPresent, logger)
        .onComplete([self](const Future<void>&) {
          if (self) self->becomeReady();
        });
  });
}

void SessionBootstrap::becomeReady() {
  // Keeps the view factory to a single call.
  if (ready_) return;
  ready_ = true;
  setContent(readyView_());
}

void SessionBootstrap::setContent(QWidget* content) {
  if (content_) {
    layout()->removeWidget(content_);
    content_->hide();
    // Deletion waits for the event loop, so the old screen is hidden at once.
    content_->deleteLater();
  }
  content_ = content;
  layout()->addWidget(content);
  content->show();
}

}  // namespace tamberlo
