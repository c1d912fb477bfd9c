#include "features/till/header/sync_header_button.hpp"

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "features/hub/till_providers.hpp"
#include "platform/state/qt_subscription.hpp"

namespace tamberlo {

SyncHeaderButton::SyncHeaderButton(Scheduler& scheduler, TillProviders& hub, Logger& logger,
                                   std::function<Future<void>()> sync, int size, int iconSize, QWidget* parent)
    : HeaderToolButton(scheduler, "sale_header_sync", size, iconSize, "sync",
                       QColor::fromRgba(headerToneArgb(HeaderTone::grey)), "sale_header_sync_status", parent),
      hub_(hub),
      logger_(logger),
      sync_(std::move(sync)) {
  present();
  connect(this, &QAbstractButton::clicked, this, [this] { onTap(); });
  bindToLifetime(this, hub_.sessionProvider.listen([this](const auto&) { present(); }));
  bindToLifetime(this, hub_.tillSyncUiProvider.listen([this](const auto&) { present(); }));
  bindToLifetime(this, hub_.saleQueueProvider().listen([this] { present(); }));
}

void SyncHeaderButton::present() {
  const auto& session = hub_.sessionProvider.value();
  const bool demo = session && DemoShop::isDemo(session->storeId);
  const TillSyncUi& sync = hub_.tillSyncUiProvider.value();
  look_ = SyncHeaderLook::of(demo, sync, demo ? 0 : hub_.saleQueueProvider().pendingCount());
  const bool syncing = !demo && sync.phase == TillSyncPhase::syncing;
  setToolTip(QString::fromStdString(look_.tooltip()));
  setAccessibleName(QString::fromStdString(look_.label));
  setEnabled(!syncing);
  statusIcon()->setIcon(look_.icon);
  statusIcon()->setBusy(syncing);
  statusIcon()->setDotColor(QColor::fromRgba(headerToneArgb(look_.tone)));
}

void SyncHeaderButton::onTap() {
  Future<void> run;
  try {
    run = sync_();
  } catch (...) {
    run = Future<void>::error(std::current_exception());
  }
  // Under Qt the event loop is the press's caller, and an error reaching it
  // would end the program: it stops here as a debug line.
  Logger& logger = logger_;
  run.onError([&logger](std::exception_ptr error) { logger.debug("till sync failed: " + errorText(error)); });
}

}  // namespace tamberlo
