/*
 * Moves a signed-in demo shop on to the new shop day and shows the banner above the pages. The
 * session listener, the first show, the activation signal and two one-shot timers all end in
 * check(), which starts runCheck(); that compares the session's store id with the one for the
 * current time and hands a difference to resetDay(). Running checks share the State and keep it
 * alive past the widget, so they look at `mounted` after a wait, while timers and posted calls
 * hold it weakly.
 */
#include "features/auth/demo_daily_runtime.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/settings/demo_profile.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

// Outlives the widget while a check is waiting; `mounted` says whether the
// widget is still there.
struct DemoDailyRuntime::State {
  AuthContext& context;
  std::function<void()> onReset;
  bool mounted = true;
  // Set just around resetDay(): the reset publishes a session itself, and the check which that
  // triggers must not start a second reset.
  bool running = false;
  TimerHandle midnight;
  // Empty means no periodic check is armed; runCheck() relies on this to avoid arming two.
  std::optional<TimerHandle> periodic;

  ~State() {
    midnight.cancel();
    if (periodic) periodic->cancel();
  }
};

namespace {

using DemoRuntimeState = DemoDailyRuntime::State;

bool isDemoSession(const std::optional<StoreSession>& session) { return session && DemoShop::isDemo(session->storeId); }

// Declared early because the timers call check(), which arms them again through runCheck().
Future<void> check(std::shared_ptr<DemoRuntimeState> state);

// Re-arms before checking, so runCheck() finds a timer in place and adds none, or cancels this one
// when the demo session has ended.
void armPeriodic(const std::shared_ptr<DemoRuntimeState>& state) {
  std::weak_ptr<DemoRuntimeState> weak = state;
  state->periodic = state->context.scheduler.after(DemoDailyRuntime::kPeriod, [weak] {
    auto held = weak.lock();
    if (!held) return;
    held->periodic.reset();
    armPeriodic(held);
    check(held);
  });
}

// The wait is the distance from `now` to the next midnight: 30 s before it gives 30'000 ms. A
// negative distance becomes 0 and fires at once.
void armMidnight(const std::shared_ptr<DemoRuntimeState>& state, const DateTime& now) {
  const int64_t ms = DemoShop::nextMidnight(now).millisecondsSinceEpoch() - now.millisecondsSinceEpoch();
  std::weak_ptr<DemoRuntimeState> weak = state;
  state->midnight = state->context.scheduler.after(std::chrono::milliseconds(std::max<int64_t>(ms, 0)), [weak] {
    if (auto held = weak.lock()) check(held);
  });
}

// Moves the till to today's demo shop; false when the session changed
// meanwhile and nothing more may be written.
Future<bool> resetDay(std::shared_ptr<DemoRuntimeState> state, StoreSession read, StoreSession moved) {
  AuthContext& c = state->context;
  c.stores.sales().discardExpiredDemo(moved.storeId);
  Future<void> reload = c.stores.staff().reloadForLogin(moved.storeId);
  co_await reload;
  // The reload was awaited, so a sign-out or another sign-in may have happened; `read` is the
  // session this reset started from.
  if (!state->mounted || c.shared.sessionProvider.value() != std::optional<StoreSession>(read)) co_return false;
  c.stores.cart().clearCart({.playSound = false, .withGrace = false});
  c.shared.catalog.catalogReadyProvider.set(false);
  resetTillShelf(c);
  c.shared.shopSettingsProvider.set(demoDefaultSettings(moved.storeId));
  // Published after the flag, shelf and settings, so that session listeners already find the new
  // shop's values.
  c.shared.sessionProvider.set(moved);
  Future<void> saved = c.sessions.saveShop(moved);
  co_await saved;
  // Asked again because saving was awaited too.
  if (state->mounted && state->onReset) state->onReset();
  co_return true;
}

Future<void> runCheck(std::shared_ptr<DemoRuntimeState> state) {
  AuthContext& c = state->context;
  // Each run that gets to its end arms midnight afresh from its own `now`, so the old timer goes
  // first.
  state->midnight.cancel();
  const std::optional<StoreSession> session = c.shared.sessionProvider.value();
  if (!isDemoSession(session)) {
    if (state->periodic) state->periodic->cancel();
    state->periodic.reset();
    co_return;
  }
  const DateTime now = c.clock.now();
  const StoreSession moved = DemoShop::currentSession(*session, now);
  c.stores.heldBills().clearExpiredDemo(moved.storeId);
  // A different store id is what counts as a new day here.
  if (moved.storeId != session->storeId) {
    state->running = true;
    bool completed = false;
    try {
      Future<bool> reset = resetDay(state, *session, moved);
      completed = co_await reset;
    } catch (...) {
      state->running = false;
      // Goes on to the log line in check(); a periodic timer that is already armed keeps running
      // and brings the next try.
      throw;
    }
    state->running = false;
    if (!completed) co_return;
  }
  // The destructor has cancelled the timers by then, and arming them again would undo that.
  if (!state->mounted) co_return;
  armMidnight(state, now);
  // Left alone when armed, so checks from other causes do not shift its rhythm.
  if (!state->periodic) armPeriodic(state);
}

// Skipped while unmounted or while a reset runs; a failure is a debug line.
Future<void> check(std::shared_ptr<DemoRuntimeState> state) {
  if (!state->mounted || state->running) return Future<void>::done();
  Future<void> run = runCheck(state);
  run.onComplete([state](const Future<void>& done) {
    if (done.hasError()) state->context.logger.debug("demo daily check failed: " + errorText(done.exception()));
  });
  return run;
}

}  // namespace

DemoDailyRuntime::DemoDailyRuntime(AuthContext& context, QWidget* child, std::function<void()> onReset, QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<DemoRuntimeState>(DemoRuntimeState{.context = context, .onReset = std::move(onReset)})),
      banner_(new PosWrappedLabel(kBannerText)) {
  setObjectName("demo_daily_runtime");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banner_->setObjectName("demo_daily_banner");
  banner_->setAlignment(Qt::AlignCenter);
  banner_->setWordWrap(true);
  banner_->setContentsMargins(12, 4, 12, 4);
  banner_->setAutoFillBackground(true);
  QPalette palette = banner_->palette();
  palette.setColor(QPalette::Window, pos_colors::color(pos_colors::kBrandPale));
  banner_->setPalette(palette);
  PosTheme::thai(pos_colors::color(pos_colors::kBrandDeep), 12).applyTo(banner_);
  column->addWidget(banner_);
  if (child) column->addWidget(child, 1);
  updateBanner();

  bindToLifetime(this, context.shared.sessionProvider.listen([this](const auto&) {
    updateBanner();
    scheduleCheck();
  }));
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) resumed();
  });
}

DemoDailyRuntime::~DemoDailyRuntime() {
  // Set for checks that are still waiting; they hold the State themselves and stop when they see
  // it.
  state_->mounted = false;
  state_->midnight.cancel();
  if (state_->periodic) state_->periodic->cancel();
}

// Asks for the banner's own hidden flag, so the answer does not depend on the window being on
// screen.
bool DemoDailyRuntime::showsBanner() const { return !banner_->isHidden(); }

void DemoDailyRuntime::resumed() { check(state_); }

void DemoDailyRuntime::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  scheduleCheck();
}

// After the next frame: the change has reached the pages by then.
void DemoDailyRuntime::scheduleCheck() {
  std::weak_ptr<DemoRuntimeState> weak = state_;
  state_->context.scheduler.post([weak] {
    if (auto held = weak.lock()) check(held);
  });
}

void DemoDailyRuntime::updateBanner() {
  banner_->setVisible(isDemoSession(state_->context.shared.sessionProvider.value()));
}

}  // namespace tamberlo
