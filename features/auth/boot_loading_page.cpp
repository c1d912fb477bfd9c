/*
 * Takes a signed-in shop from the login to the till while showing progress. After the page is
 * first shown, prepare() begins a catalogue run and prepareSteps() loads settings, then the
 * catalogue, waits for the ready flag, clears the cart and opens the till. The coroutines work on
 * a shared State that can outlive the page, and they test stillActive() after waiting, so a closed
 * page, a replaced run or another user ends the work quietly. A failure in those steps brings up
 * the retry view. Other shop records are pulled in the background and do not delay the till.
 */
#include "features/auth/boot_loading_page.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/controls/pos_spinner.hpp"
#include "ui/images/brand_logo.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

// Shared by the page and its coroutines, which hold it by shared pointer and can finish after the
// page is deleted. The context is a reference and must outlive both.
struct BootLoadingPage::State {
  AuthContext& context;
  AuthNavigation navigation;
  BootLoadingPage* page;  // null once the page is gone
  std::string label = "กำลังเตรียมระบบ…";
  double progress = 0.08;
  bool failed = false;
  std::optional<std::string> error;
  std::optional<StoreSession> session;
  CatalogBootstrapRun run;

  void redraw() const {
    if (page) page->redraw();
  }
  // A page the router has replaced is hidden at once and deleted later.
  bool shown() const { return page && page->isVisible(); }
  // True while the page is visible, the run is current and the session still belongs to the same
  // actor. Code resuming from a wait checks this before it changes the screen or the till.
  bool stillActive() const {
    if (!shown() || !run.isCurrent() || !session) return false;
    const auto& now = context.shared.sessionProvider.value();
    return now && now->sameActor(*session);
  }
  void setStep(const std::string& text, double value) {
    if (!stillActive()) return;
    label = text;
    // The clamp keeps the bar from looking empty or finished: a step of 0.92 is kept, while the
    // last step's 1.0 is drawn as 0.95.
    progress = std::clamp(value, 0.05, 0.95);
    redraw();
  }
};

namespace {

using State = BootLoadingPage::State;
using namespace pos_colors;

// Turns a failed pull into a log line and a normal completion, so whoever awaits the result does
// not see the exception.
Future<void> logged(Logger& logger, std::string name, Future<void> pull) {
  try {
    co_await pull;
  } catch (...) {
    logger.debug("boot-bg " + name + " sync: " + errorText(std::current_exception()));
  }
}

template <class T>
Future<void> limitedPull(AuthContext& c, std::string name, Future<T> pull) {
  // The name is used for the timeout text here and moved only on the next line, so the two lines
  // cannot be swapped. A pull that exceeds the limit fails like any other and is logged.
  Future<T> limited = withTimeout(c.scheduler, std::move(pull), BootLoadingPage::kPullLimit, "boot-bg " + name);
  return logged(c.logger, std::move(name), limited.then([](const T&) {}));
}

// Starts every pull at once; a pull that throws at its start counts as failed.
template <class F>
Future<void> startPull(AuthContext& c, const std::string& name, F start) {
  try {
    return limitedPull(c, name, start());
  } catch (...) {
    // Covers a pull that throws before it returns a future; the finished future lets the remaining
    // pulls start.
    c.logger.debug("boot-bg " + name + " sync: " + errorText(std::current_exception()));
    return Future<void>::done();
  }
}

// Polls until the catalogue is ready. It returns quietly when the boot is no longer active, and
// throws when the catalogue reports an error or the limit passes. Readiness is tested before the
// deadline, so a catalogue that is ready late still counts.
Future<void> waitForCatalog(std::shared_ptr<State> state) {
  AuthContext& c = state->context;
  const auto deadline = c.scheduler.now() + BootLoadingPage::kReadyLimit;
  int passes = 0;
  while (true) {
    if (!state->stillActive()) co_return;
    if (c.shared.catalog.catalogReadyProvider.value()) co_return;
    if (const auto& message = c.shared.catalog.catalogBootstrapErrorProvider.value()) throw StateError(*message);
    if (c.scheduler.now() > deadline) throw StateError(BootLoadingPage::kTimeoutText);
    Future<void> pause = delayFor(c.scheduler, BootLoadingPage::kReadyPoll);
    co_await pause;
    // One pass in ten moves the bar by 0.01 to show that work goes on. Starting from 0.85, it
    // reaches about 0.90 after some 50 passes and then stands still.
    if (++passes % 10 == 0 && state->stillActive() && state->progress < 0.9) {
      state->progress += 0.01;
      state->redraw();
    }
  }
}

Future<void> prepareSteps(std::shared_ptr<State> state, Future<void> preload) {
  AuthContext& c = state->context;
  // A copy, because a later prepare() on the same State replaces state->session while this
  // coroutine may be waiting.
  const StoreSession session = *state->session;
  state->setStep("กำลังเข้าสู่ร้าน " + session.storeName + "…", 0.2);
  state->setStep("กำลังโหลดข้อมูลและการตั้งค่าร้าน…", 0.3);
  CatalogBootstrapRun run = state->run;
  Future<ShopSettings> hydrated =
      c.settings.hydrateShopSettings(session, {.authorize = [run] { return run.isCurrent(); }});
  co_await hydrated;
  if (!state->stillActive()) co_return;

  state->setStep("กำลังโหลดสินค้าและหมวดหมู่…", 0.4);
  // The callbacks handed to the catalogue hold the State weakly, so keeping them does not keep the
  // State alive.
  std::weak_ptr<State> weak = state;
  auto onStatus = [weak](const std::string& text) {
    auto held = weak.lock();
    if (!held || !held->stillActive()) return;
    held->label = text;
    // Each status message adds 0.05 until the bar reaches 0.7: from 0.4 the first gives 0.45, and
    // about six fill the span.
    if (held->progress < 0.7) held->progress += 0.05;
    held->redraw();
  };
  Future<void> catalog = c.catalog.bootstrapCatalog(session, run, onStatus, preload, [weak] {
    auto held = weak.lock();
    return held && held->shown();
  });
  co_await catalog;
  if (!state->stillActive()) co_return;

  state->setStep("กำลังเปิดหน้าขาย…", 0.85);
  // The warmup is started but not awaited, and both an immediate throw and a later error are only
  // logged, so a printer problem does not stop the shop from opening.
  try {
    c.stores.receiptPrinter().warmup().onError(
        [&logger = c.logger](std::exception_ptr e) { logger.debug("printer warmup: " + errorText(e)); });
  } catch (...) {
    c.logger.debug("printer warmup: " + errorText(std::current_exception()));
  }
  Future<void> ready = waitForCatalog(state);
  co_await ready;
  if (!state->stillActive()) co_return;

  state->setStep("กำลังเคลียร์ตะกร้า…", 0.92);
  // Empties the cart before the till opens, so items left from earlier do not carry over into this
  // session.
  c.stores.cart().clearCart({.playSound = false, .withGrace = false});
  // Not awaited, so the till opens without waiting for these pulls.
  backgroundShopSync(c, session.storeId);
  state->setStep("พร้อมขายแล้ว", 1.0);
  if (state->stillActive()) state->navigation.go("/till");
}

// Runs one boot attempt, for the first show and for each retry. It reads the session anew each
// time and goes to the login when there is none.
Future<void> prepare(std::shared_ptr<State> state) {
  AuthContext& c = state->context;
  state->session = c.shared.sessionProvider.value();
  if (!state->session) {
    if (state->shown()) state->navigation.go("/login");
    co_return;
  }
  state->run = c.coordinator.begin(state->session);
  if (!state->run.isCurrent()) co_return;
  // Cleared before the steps begin; a flag left true by an earlier boot could let waitForCatalog()
  // return too soon.
  c.shared.catalog.catalogReadyProvider.set(false);
  // Started before the settings are loaded so the two can overlap; bootstrapCatalog() receives the
  // future later.
  Future<void> preload = c.catalog.startCatalogPatchPreload(*state->session);
  try {
    Future<void> steps = prepareSteps(state, preload);
    co_await steps;
  } catch (...) {
    // An attempt that is no longer active must not put its error on the screen.
    if (!state->stillActive()) co_return;
    state->failed = true;
    state->error = bootFailureText(std::current_exception());
    state->label = "โหลดข้อมูลไม่สำเร็จ";
    state->redraw();
  }
}

}  // namespace

std::string bootFailureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    // State errors get a prefix that other errors do not, so a timeout reads "Bad state: "
    // followed by kTimeoutText.
    return std::string("Bad state: ") + e.what();
  } catch (...) {
    return tamberlo::errorText(error);
  }
}

// Pulls the shop's remaining records from the cloud. Demo and device-only shops are skipped, and
// so is a shop whose lookup fails, since it is then unknown whether it may use the cloud.
Future<void> backgroundShopSync(AuthContext& c, std::string storeId) {
  if (DemoShop::isDemo(storeId)) co_return;
  bool deviceOnly = false;
  try {
    Future<bool> lookup = c.scope.isDeviceOnly(storeId);
    deviceOnly = co_await lookup;
  } catch (...) {
    co_return;
  }
  if (deviceOnly) co_return;
  AuthStores& stores = c.stores;
  const std::string id = storeId;
  // The pulls are all started before the first is awaited, so they overlap and the wait is set by
  // the slowest one, not by their sum. The lambdas may capture by reference because startPull()
  // calls them before it returns.
  std::vector<Future<void>> pulls;
  pulls.push_back(startPull(c, "members", [&] { return stores.members().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "taxBuyers", [&] { return stores.taxBuyers().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "serviceContacts", [&] { return stores.contacts().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "shifts", [&] { return stores.shifts().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "expenses", [&] { return stores.expenses().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "afterSales", [&] { return stores.afterSales().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "stockWithdraw", [&] { return stores.withdrawals().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "notifications", [&] { return stores.notifications().pullFromCloud(id); }));
  pulls.push_back(startPull(c, "couriers", [&] { return c.pullCouriers(id); }));
  pulls.push_back(startPull(c, "shelfOrder", [&] { return c.pullShelfOrder(id); }));
  pulls.push_back(startPull(c, "categoryOrder", [&] { return c.pullCategoryOrder(id); }));
  try {
    for (Future<void>& pull : pulls) co_await pull;
  } catch (...) {
    c.logger.debug("boot-bg cloud pulls: " + errorText(std::current_exception()));
  }
}

BootLoadingPage::BootLoadingPage(AuthContext& context, AuthNavigation navigation, QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<State>(State{.context = context, .navigation = std::move(navigation), .page = this})),
      label_(new PosWrappedLabel),
      bar_(new QProgressBar),
      working_(new QWidget),
      failure_(new QWidget),
      error_(new PosWrappedLabel) {
  // The widgets made in the initializer list have no parent yet; adding them to the layouts below
  // gives them one.
  setObjectName("boot_loading_page");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, color(kPage));
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addStretch(1);
  auto* logo = new BrandLogo(context.assets, 128);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  auto* name = new QLabel("TAMBERLO");
  name->setAlignment(Qt::AlignCenter);
  PosTheme::textStyle(PosTextRole::headlineMedium).withWeight(900).applyTo(name);
  column->addWidget(name);
  label_->setObjectName("boot_label");
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  PosTheme::thai(color(kSlate), 15).applyTo(label_);
  column->addWidget(label_);

  auto* workingColumn = new QVBoxLayout(working_);
  workingColumn->setContentsMargins(0, 4, 0, 0);
  workingColumn->setSpacing(14);
  bar_->setObjectName("boot_progress");
  // The bar counts in thousandths, so a progress of 0.85 is set as 850.
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  bar_->setFixedSize(240, 8);
  setPosProgressBar(bar_);
  workingColumn->addWidget(bar_, 0, Qt::AlignHCenter);
  workingColumn->addWidget(new PosSpinner(context.scheduler, 18, 2), 0, Qt::AlignHCenter);
  column->addWidget(working_);

  auto* failureColumn = new QVBoxLayout(failure_);
  failureColumn->setContentsMargins(0, 4, 0, 0);
  failureColumn->setSpacing(10);
  error_->setObjectName("boot_error");
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  PosTheme::thai(color(kError), 14).withWeight(600).applyTo(error_);
  // Full width: a wrapped label only grows as tall as its text with room to the sides.
  failureColumn->addWidget(error_);
  QPushButton* retry = makePosButton(PosButtonKind::filled, "ลองใหม่");
  retry->setObjectName("boot_retry");
  retry->setMinimumWidth(200);
  connect(retry, &QPushButton::clicked, this, [this] { this->retry(); });
  failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
  QPushButton* back = makePosButton(PosButtonKind::text, "กลับหน้าเข้าสู่ระบบ");
  back->setObjectName("boot_back_to_login");
  connect(back, &QPushButton::clicked, this, [this] { backToLogin(); });
  failureColumn->addWidget(back, 0, Qt::AlignHCenter);
  column->addWidget(failure_);
  column->addStretch(1);
  redraw();
}

// Clearing the back pointer is how a coroutine still waiting learns that the page is gone: shown()
// and stillActive() turn false and redraw() does nothing.
BootLoadingPage::~BootLoadingPage() { state_->page = nullptr; }

QString BootLoadingPage::label() const { return qs(state_->label); }
double BootLoadingPage::progress() const { return state_->progress; }
bool BootLoadingPage::failed() const { return state_->failed; }
QString BootLoadingPage::errorText() const { return qs(state_->error.value_or("")); }

void BootLoadingPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A page can be hidden and shown again, so the flag keeps a second show from starting another
  // boot.
  if (started_) return;
  started_ = true;
  // After the first frame, and only while the page is still there.
  std::weak_ptr<State> weak = state_;
  state_->context.scheduler.post([weak] {
    auto held = weak.lock();
    if (held && held->shown()) prepare(held);
  });
}

// Clears the old failure and redraws first, so the progress view is back before prepare() begins a
// new run.
void BootLoadingPage::retry() {
  state_->failed = false;
  state_->error.reset();
  state_->label = "ลองโหลดอีกครั้ง…";
  state_->progress = 0.1;
  redraw();
  prepare(state_);
}

// Signs out before moving, so the login page does not open with the old session still in place.
void BootLoadingPage::backToLogin() {
  state_->context.signOutShop();
  state_->navigation.go("/login");
}

// Copies the State to the widgets. The progress and failure views are exclusive, both being driven
// by the failed flag.
void BootLoadingPage::redraw() {
  label_->setText(qs(state_->label));
  bar_->setValue(static_cast<int>(std::lround(state_->progress * 1000)));
  working_->setVisible(!state_->failed);
  failure_->setVisible(state_->failed);
  error_->setText(qs(state_->error.value_or("")));
  error_->setVisible(state_->error.has_value());
}

}  // namespace tamberlo
