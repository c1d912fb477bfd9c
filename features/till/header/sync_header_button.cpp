#include "features/till/header/sync_header_button.hpp"

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

SyncHeaderButton::SyncHeaderButton(Scheduler& scheduler, TillSharedState& shared, MemorySaleQueue& sales,
                                   Logger& logger, std::function<Future<void>()> sync, int size, int iconSize,
                                   QWidget* parent)
    : HeaderToolButton(scheduler, "sale_header_sync", size, iconSize, "sync",
                       QColor::fromRgba(headerToneArgb(HeaderTone::grey)), "sale_header_sync_status", parent),
      shared_(shared),
      sales_(sales),
      logger_(logger),
      sync_(std::move(sync)) {
  present();
  connect(this, &QAbstractButton::clicked, this, [this] { onTap(); });
  bindToLifetime(this, shared_.sessionProvider.listen([this](const auto&) { present(); }));
  bindToLifetime(this, shared_.tillSyncUiProvider.listen([this](const auto&) { present(); }));
  bindToLifetime(this, sales_.listen([this] { present(); }));
}

void SyncHeaderButton::present() {
  const auto& session = shared_.sessionProvider.value();
  const bool demo = session && DemoShop::isDemo(session->storeId);
  const TillSyncUi& sync = shared_.tillSyncUiProvider.value();
  look_ = SyncHeaderLook::of(demo, sync, demo ? 0 : sales_.pendingCount());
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
