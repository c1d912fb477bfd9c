/*
 * Connects a page to the remote maintenance switch and sends periodic device reports. The widget
 * and its asynchronous callbacks share one State: the widget owns it, the watch and timer
 * callbacks hold it weakly, and a running report holds it strongly. start, tried on first show and
 * at sign-in, opens the watch, arms the timer and makes the first report. Control and session
 * changes both end in redraw, which passes the current values to the view. The destructor stops
 * the state, which may live on until a report finishes.
 */
#include "features/auth/system_runtime.hpp"

#include <QPixmapCache>
#include <QVBoxLayout>

#include "domain/models/common/build_settings.hpp"
#include "features/auth/system_maintenance_view.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/system/device_report.hpp"
#include "services/system/system_control.hpp"
#include "ui/images/product_thumb_bytes.hpp"
#include "ui/images/till_product_thumb.hpp"

namespace tamberlo {

// Outlives the widget while a report waits; `mounted` says whether the
// widget is still there.
struct SystemRuntime::State {
  // The report is given this object's address, so a State must stay where it was built. Declared
  // last, the report is initialised after the sources it reads.
  explicit State(SystemRuntimeSources from);

  SystemRuntimeSources sources;
  bool mounted = true;
  bool shown = false;
  bool started = false;
  SystemControl control;
  Subscription watch;
  std::optional<TimerHandle> timer;
  std::function<void()> redraw;
  DeviceReport report;

  // redraw holds a raw pointer to the widget, so it is dropped here, when the widget goes. mounted
  // turns false for callbacks and reports that still reach the state.
  void stop() {
    mounted = false;
    redraw = nullptr;
    watch.cancel();
    if (timer) timer->cancel();
  }
};

namespace {

using SystemRuntimeState = SystemRuntime::State;

// The raw pointer is enough because the report is a member of that state, and runReport keeps the
// state alive during a run.
DeviceReport deviceReportOf(SystemRuntimeState* state) {
  TillSharedState& shared = state->sources.shared;
  return DeviceReport(DeviceReportSources{.preferences = state->sources.preferences,
                                          .documents = state->sources.documents,
                                          .scope = state->sources.scope,
                                          .scheduler = state->sources.scheduler,
                                          .sales = state->sources.sales,
                                          .signedInShop = [&shared] { return shared.sessionStoreId(); },
                                          .shown = [state] { return state->mounted; },
                                          .clearImageCache = SystemRuntime::clearImageCaches,
                                          .version = buildSettings().versionText()});
}

// The report keeps the state while it waits.
void runReport(const std::shared_ptr<SystemRuntimeState>& state) {
  // The callback does nothing; its captured shared pointer is what keeps the state until
  // completion. An error is not looked at.
  state->report.run().onComplete([state](const Future<void>&) {});
}

// Each timer fires once and arms its successor. The weak pointer avoids a cycle, since the state
// itself holds the timer.
void armTimer(const std::shared_ptr<SystemRuntimeState>& state) {
  std::weak_ptr<SystemRuntimeState> weak = state;
  state->timer = state->sources.scheduler.after(SystemRuntime::kReportPeriod, [weak] {
    auto held = weak.lock();
    if (!held || !held->mounted) return;
    // Arming comes before the report, so a slow report does not delay the next period.
    armTimer(held);
    runReport(held);
  });
}

void watchControl(const std::shared_ptr<SystemRuntimeState>& state) {
  std::weak_ptr<SystemRuntimeState> weak = state;
  state->watch = state->sources.documents.watch(DocumentPath(SystemControl::kPath),
                                                [weak](const WatchEvent<DocumentSnapshot>& event) {
                                                  auto held = weak.lock();
                                                  // On an error the last known control stays in force,
                                                  // so a lost connection neither raises nor lifts the
                                                  // notice.
                                                  if (!held || !held->mounted || event.isError()) return;
                                                  held->control = SystemControl::of(event.value());
                                                  if (held->redraw) held->redraw();
                                                });
}

void start(const std::shared_ptr<SystemRuntimeState>& state) {
  // May be called repeatedly: it acts once, when all conditions hold. If the cloud is not
  // initialised at the first show, started stays false and a later sign-in tries again.
  if (state->started || !state->mounted || !state->shown || !state->sources.cloudInitialized()) return;
  state->started = true;
  watchControl(state);
  armTimer(state);
  runReport(state);
}

}  // namespace

SystemRuntime::State::State(SystemRuntimeSources from) : sources(std::move(from)), report(deviceReportOf(this)) {}

SystemRuntime::SystemRuntime(SystemRuntimeSources sources, QWidget* child, QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<SystemRuntimeState>(sources)),
      view_(new SystemMaintenanceView(child, this)) {
  setObjectName("system_runtime");
  state_->redraw = [this] { redraw(); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view_);
  // Sign-out redraws as well, because during maintenance it turns the banner into the cover. The
  // constructor's own copy of sources is still usable here, as the state was given a copy.
  bindToLifetime(this, sources.shared.sessionProvider.listen([this](const std::optional<StoreSession>& session) {
    redraw();
    if (session) start(state_);
  }));
}

SystemRuntime::~SystemRuntime() { state_->stop(); }

bool SystemRuntime::started() const { return state_->started; }

void SystemRuntime::clearImageCaches() {
  QPixmapCache::clear();
  ProductThumbBytes::clear();
  TillProductThumb::clearCache();
}

void SystemRuntime::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A widget is shown again after being hidden; the first time is the one that counts.
  if (state_->shown) return;
  state_->shown = true;
  start(state_);
}

void SystemRuntime::redraw() {
  const bool signedIn = state_->sources.shared.sessionProvider.value().has_value();
  view_->setState(state_->control.maintenance, signedIn, QString::fromStdString(state_->control.message));
}

}  // namespace tamberlo
