/*
 * Builds the sign-in form and takes a demo shop from its code and password, or from the demo
 * button, to "/boot". Other shop codes, the PIN entry, the forgotten password and the Google and
 * Apple buttons open the web login in the browser. Both local paths mark the form busy, load the
 * accounts, check the password and continue in enterWithAccount(), which asks for the factors,
 * saves the session, publishes it and navigates. The coroutines share a State that can outlive the
 * page, so they ask gone() after a wait and end a failed or cancelled attempt through idle().
 */
#include "features/auth/login_page.hpp"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/auth/staff_pin_gate.hpp"
#include "features/auth/totp_gate.hpp"
#include "platform/state/qt_subscription.hpp"
#include "services/notifications/store_notification_log.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/auth_dialog.hpp"
#include "ui/icons/material_icons.hpp"
#include "ui/images/brand_logo.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

// Held by the page and by each running sign-in, so a coroutine can still read it after the widget
// is destroyed.
struct LoginPage::State {
  AuthContext& context;
  AuthNavigation navigation;
  LoginPage* page;  // null once the page is gone
  // True from the start of a local sign-in until idle() or the step to "/boot"; it blocks a second
  // attempt and disables the controls in busyDisabled_.
  bool busy = false;
  // The error line under the form; without a value the line is hidden.
  std::optional<std::string> message;
  bool passwordHidden = true;
  // Grows with every published session: the sell attempt fails when another
  // session is published meanwhile.
  uint64_t sessionRevision = 0;

  void redraw() const {
    if (page) page->redraw();
  }
  // A page the router has replaced is hidden at once and deleted later.
  bool gone() const { return !page || !page->isVisible(); }
  // Ends an attempt and gives the form back. Without text an earlier message disappears, which is
  // how a cancelled gate returns quietly.
  void idle(std::optional<std::string> text = std::nullopt) {
    if (gone()) return;
    busy = false;
    message = std::move(text);
    redraw();
  }
};

namespace {

using LoginState = LoginPage::State;
using namespace pos_colors;

constexpr const char* kDemoFailed = "เปิดร้านเดโม่ไม่สำเร็จ กรุณาลองใหม่";
constexpr const char* kSellFailed = "เข้าสู่ระบบไม่สำเร็จ ตรวจรหัสร้าน รหัสผ่าน PIN และ OTP แล้วลองใหม่";
constexpr const char* kWrongCredentials = "เบอร์โทรหรือรหัสผ่านไม่ถูกต้อง";

QLabel* fieldLabel(const QString& text) {
  auto* label = new QLabel(text);
  PosTheme::thai(color(kInk), 13).withWeight(600).applyTo(label);
  return label;
}

// Counts taps; a press held long enough is a long press instead.
class VersionLabel : public QLabel {
 public:
  VersionLabel(Scheduler& scheduler, std::function<void()> onTap, std::function<void()> onLongPress)
      : QLabel(qs(buildSettings().versionText())),
        scheduler_(scheduler),
        onTap_(std::move(onTap)),
        onLongPress_(std::move(onLongPress)) {
    setObjectName("login_version");
    setAlignment(Qt::AlignCenter);
    PosTheme::thai(color(kSlate), 12).applyTo(this);
  }
  // The pending hold captures `this`, so it must not fire after the label is gone.
  ~VersionLabel() override { hold_.cancel(); }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    held_ = false;
    hold_ = scheduler_.after(LoginPage::kLongPress, [this] {
      // Set before the callback, so the release that follows a long press is not counted as a tap
      // as well.
      held_ = true;
      onLongPress_();
    });
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    // A release before kLongPress stops the timer with held_ still false, which makes it a tap.
    hold_.cancel();
    if (!held_) onTap_();
  }

 private:
  Scheduler& scheduler_;
  std::function<void()> onTap_;
  std::function<void()> onLongPress_;
  TimerHandle hold_;
  bool held_ = false;
};

// Fixed advertising column beside the card; resizeEvent() decides whether there is room for it.
// The stretches at both ends centre it vertically.
QWidget* welcomePanel() {
  auto* panel = new QWidget;
  panel->setObjectName("login_welcome");
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(56, 48, 40, 48);
  column->setSpacing(14);
  column->addStretch(1);
  auto* square = new QLabel;
  square->setFixedSize(72, 72);
  square->setAlignment(Qt::AlignCenter);
  square->setPixmap(materialIconPixmap("storefront", Qt::white, 40));
  setPosBoxLook(square, posPanelLook(kBrand, 18));
  column->addWidget(square);
  auto* name = new QLabel("TAMBERLO");
  PosTheme::textStyle(PosTextRole::displaySmall).withWeight(900).applyTo(name);
  column->addWidget(name);
  auto* tagline = new PosWrappedLabel("ขายง่าย จัดการร้านได้ในที่เดียว");
  PosTheme::thai(color(kSlate), 18).applyTo(tagline);
  column->addWidget(tagline);
  for (const char* line : {"ขายและสแกนสินค้า", "ดูแลสต็อกและสมาชิก", "ติดตามยอดขายและรายงาน"}) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* tick = new QLabel;
    tick->setPixmap(materialIconPixmap("check", color(kBrand), 22));
    row->addWidget(tick);
    auto* text = new QLabel(line);
    PosTheme::thai(color(kInk), 16).applyTo(text);
    row->addWidget(text, 1);
    column->addLayout(row);
  }
  column->addStretch(1);
  return panel;
}

// The remembered Google owner of the typed code; none on this platform
// unless a cloud owner recovery is signed in.
bool hasRememberedGoogleOwner(AuthContext& c, const std::string& typed) {
  // The function itself may be unset, which means that no owner can be known here.
  if (!c.currentOwnerUid) return false;
  try {
    // redraw() asks this for each edit of the code, so the text is often half typed; whatever the
    // lookup throws counts as no remembered owner.
    const auto account = c.accounts.byStoreId(ShopAuthStore::normalizePhone(typed));
    // An account with a cloud password, an unlinked Google login, no recovery uid or a demo id
    // does not offer the PIN entry.
    if (!account || account->cloudPasswordEnabled || account->googleLoginUnlinked ||
        account->googleRecoveryUid.empty() || DemoShop::isDemo(account->storeId)) {
      return false;
    }
    return c.currentOwnerUid() == account->googleRecoveryUid;
  } catch (...) {
    return false;
  }
}

void openWebLogin(const std::shared_ptr<LoginState>& state) {
  if (state->busy) return;
  const std::string host = buildSettings().webBackOfficeHost;
  std::weak_ptr<LoginState> weak = state;
  Future<void> opened;
  try {
    opened = state->context.launcher.openUrl(LoginPage::webLoginUrl());
  } catch (...) {
    // A launcher that throws at once is turned into a failed future, so both kinds of failure end
    // in the one handler below.
    opened = Future<void>::error(std::current_exception());
  }
  // Success shows nothing. The state is held weakly, so waiting for the browser does not keep it
  // alive.
  opened.onComplete([weak, host](const Future<void>& done) {
    auto held = weak.lock();
    if (!done.hasError() || !held || held->gone()) return;
    // Sets the message directly instead of calling idle(), which would also clear the busy flag of
    // a sign-in started while the browser was opening. The host is named so that the user can type
    // it by hand.
    held->message = "เปิดเบราว์เซอร์ไม่สำเร็จ กรุณาเข้า " + host;
    held->redraw();
  });
}

// The shop id is passed apart from the account because a demo sign-in uses a fresh trial id
// instead of the account's own. Role and permissions come from the staff member who passed the PIN
// gate.
StoreSession sessionFor(const ShopAuthAccount& account, const std::string& shopId, const ShopStaff& staff) {
  StoreSession session;
  session.storeId = ShopAuthStore::normalizePhone(shopId);
  session.storeName = account.shopName;
  session.staffId = staff.id;
  session.staffName = staff.name;
  session.isAdmin = staff.isAdmin();
  session.staffRole = staff.role;
  session.permissions = staff.effectivePermissions();
  return session;
}

// Runs the factor gates, makes the session and opens "/boot"; a cancelled
// gate returns to the form without a message.
Future<void> enterWithAccount(std::shared_ptr<LoginState> state, ShopAuthAccount account) {
  AuthContext& c = state->context;
  if (account.totpEnabled) {
    // An account that asks for a second factor but has no secret is refused; the gate is not
    // skipped.
    if (account.totpSecret.empty()) throw StateError("ข้อมูลยืนยันสองขั้นตอนไม่ครบ กรุณาใช้เครื่องเดิมตรวจสอบ");
    Future<bool> totp = showTotpGate(state->page, account.totpSecret, c.clock, c.logger);
    const bool passed = co_await totp;
    if (!passed) {
      state->idle();
      co_return;
    }
  }
  const bool demo = DemoShop::isDemo(account.storeId);
  // Each demo sign-in gets a trial shop derived from the current time; the PIN gate, the till
  // reset and the session below all use this id.
  const std::string shopId = demo ? DemoShop::newTrialStoreId(c.clock.now()) : account.storeId;
  // The code gate may have been open for long; the page is needed again as the parent of the next
  // gate.
  if (state->gone()) co_return;
  const std::string ownerName = account.ownerName.empty() ? "เจ้าของร้าน" : account.ownerName;
  Future<std::optional<ShopStaff>> gate = showStaffPinGate(state->page, ownerName, c.stores.staff(), shopId);
  const std::optional<ShopStaff> staff = co_await gate;
  if (!staff) {
    state->idle();
    co_return;
  }
  // Comes after the PIN gate, so a cancelled demo sign-in leaves the till as it was.
  if (demo) resetTillForDemo(c, shopId);
  const StoreSession session = sessionFor(account, shopId, *staff);
  // Saved before it is published: if saving fails, the shared session is untouched and the caller
  // shows its message.
  Future<void> saved = c.sessions.saveShop(session);
  co_await saved;
  // The user left while the session was being saved; nothing is published and the new page is not
  // navigated away from.
  if (state->gone()) co_return;
  logStaffClockIn(c.stores.log(), staff->isAdmin(), staff->name, session.storeId);
  state->busy = false;
  state->redraw();
  // Flag and settings change before the session, so that session listeners do not meet the
  // previous shop's values. Navigation comes last, because "/boot" prepares the shop that is
  // signed in by then.
  c.shared.catalog.catalogReadyProvider.set(false);
  c.shared.shopSettingsProvider.set(settingsForSession(c.shared.shopSettingsProvider.value(), session));
  c.shared.sessionProvider.set(session);
  state->navigation.go("/boot");
}

// Signs in with the shop code and PIN that the build carries, so the form's fields are not read.
// The staff PIN gate still follows.
Future<void> loginDemo(std::shared_ptr<LoginState> state) {
  if (state->busy) co_return;
  AuthContext& c = state->context;
  // Set before the first wait; a second click during loading returns at the check above.
  state->busy = true;
  state->message.reset();
  state->redraw();
  try {
    Future<void> hydrated = c.accounts.hydrate();
    co_await hydrated;
    if (state->gone()) co_return;
    const auto account = c.accounts.loginWithPassword(buildSettings().demoOwnerPin, DemoShop::kShopCode);
    // Thrown so that a missing account ends in the same log line and message as other failures.
    if (!account) throw StateError("ไม่พบบัญชีร้านเดโม่");
    Future<void> entered = enterWithAccount(state, *account);
    co_await entered;
  } catch (...) {
    // Logs the type of the error and not its text.
    c.logger.debug("demo login failed (" + errorTypeName(std::current_exception()) + ")");
    state->idle(kDemoFailed);
  }
}

// Code and password are taken by value, since the coroutine goes on after the caller's strings are
// gone.
Future<void> loginPassword(std::shared_ptr<LoginState> state, std::string typedCode, std::string password) {
  // Any code that is not a demo shop's is handled on the web; the typed password is not used then.
  if (!DemoShop::isDemo(typedCode)) {
    openWebLogin(state);
    co_return;
  }
  if (state->busy) co_return;
  AuthContext& c = state->context;
  // Remembered to notice a foreign sign-in. If the count is 3 here and another session is
  // published during loading, it reads 4 below and the attempt fails.
  const uint64_t startRevision = state->sessionRevision;
  state->busy = true;
  state->message.reset();
  state->redraw();
  // Tells the log line how far the attempt got: "account" up to the password check, "staff" from
  // the gates on.
  std::string stage = "account";
  try {
    Future<void> hydrated = c.accounts.hydrate();
    co_await hydrated;
    if (state->gone()) co_return;
    if (state->sessionRevision != startRevision) throw StateError("session changed during sign-in");
    const auto account = c.accounts.loginWithPassword(password, ShopAuthStore::normalizePhone(typedCode));
    // A wrong password is an expected answer with its own message, and it is not logged as a
    // failure.
    if (!account) {
      state->idle(kWrongCredentials);
      co_return;
    }
    stage = "staff";
    // With the page gone, the throw ends in the log line alone, because idle() then does nothing.
    if (state->gone() || state->sessionRevision != startRevision) throw StateError("session changed during sign-in");
    Future<void> entered = enterWithAccount(state, *account);
    co_await entered;
  } catch (...) {
    const auto error = std::current_exception();
    c.logger.debug("password login failed at " + stage + " (" + errorTypeName(error) + ")");
    state->idle(kSellFailed);
  }
}

}  // namespace

// The route follows the "#", so the browser keeps it for the web application and does not send it
// to the server.
std::string LoginPage::webLoginUrl() { return "https://" + buildSettings().webBackOfficeHost + "/#/login"; }

LoginPage::LoginPage(AuthContext& context, AuthNavigation navigation, QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<LoginState>(
          LoginState{.context = context, .navigation = std::move(navigation), .page = this})),
      welcome_(welcomePanel()) {
  setObjectName("login_page");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, color(kPage));
  setPalette(palette);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Welcome panel and form have equal stretch and share the width; when the panel is hidden, the
  // form gets all of it.
  row->addWidget(welcome_, 1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("login_scroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget;
  auto* centred = new QHBoxLayout(holder);
  centred->setContentsMargins(16, 24, 16, 24);
  centred->addStretch(1);
  // The large stretch lets the card take nearly the whole width until its maximum; beyond that the
  // two outer stretches share the rest and centre it.
  centred->addWidget(buildCard(), 100);
  centred->addStretch(1);
  scroll->setWidget(holder);
  row->addWidget(scroll, 1);

  // Counts this page's own sign-in too, but that one is published after the last comparison in
  // loginPassword().
  bindToLifetime(this,
                 context.shared.sessionProvider.listen([state = state_](const auto&) { ++state->sessionRevision; }));
  // A change in the accounts can change whether the typed code has a remembered owner.
  bindToLifetime(this, context.accounts.listen([this] { redraw(); }));
  // Needs buildCard() to have run, since redraw() uses the controls it creates without testing
  // them for null.
  redraw();
}

// Makes gone() true for sign-ins and browser calls that are still waiting.
LoginPage::~LoginPage() { state_->page = nullptr; }

// Creates the form, keeps the controls that redraw() changes in members and lists those to be
// disabled during a sign-in.
QWidget* LoginPage::buildCard() {
  auto* card = new QFrame;
  card->setObjectName("login_card");
  card->setProperty("posKind", "card");
  card->setMaximumWidth(kCardMaxWidth);
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 28, 28, 24);
  column->setSpacing(10);

  column->addWidget(new BrandLogo(state_->context.assets, 64, BrandLogo::kMark), 0, Qt::AlignHCenter);
  auto* title = new QLabel("ยินดีต้อนรับ");
  title->setAlignment(Qt::AlignCenter);
  PosTheme::textStyle(PosTextRole::headlineSmall).withWeight(800).applyTo(title);
  column->addWidget(title);
  auto* subtitle = new QLabel("ระบบขายหน้าร้าน สำหรับร้านค้าไทย");
  subtitle->setAlignment(Qt::AlignCenter);
  PosTheme::thai(color(kSlate), 14).applyTo(subtitle);
  column->addWidget(subtitle);
  column->addSpacing(6);

  column->addWidget(fieldLabel("เบอร์โทร / รหัสร้าน"));
  code_ = new QLineEdit;
  code_->setObjectName("login_shop_code");
  code_->setPlaceholderText(qs(std::string(DemoShop::kShopCode)));
  code_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // Accepts digits, plus, white space and hyphens, so "12-34 5" can be typed and letters are
  // refused; an empty field is allowed.
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9+\\s-]*"), code_));
  code_->setMinimumHeight(44);
  // textEdited reports typing by the user and not setText(). An old error disappears with the
  // first change, and the PIN entry is judged again for the new code.
  connect(code_, &QLineEdit::textEdited, this, [this] {
    state_->message.reset();
    redraw();
  });
  column->addWidget(code_);

  pinEntry_ = makePosButton(PosButtonKind::filled, "เข้าร้านด้วย PIN");
  pinEntry_->setObjectName("login_owner_pin");
  connect(pinEntry_, &QPushButton::clicked, this, [this] { openWebLogin(state_); });
  column->addWidget(pinEntry_);
  pinEntryNote_ = new QLabel("ใช้บัญชีเจ้าของร้านที่เชื่อมอยู่บนเครื่องนี้");
  PosTheme::thai(color(kSlate), 12).applyTo(pinEntryNote_);
  column->addWidget(pinEntryNote_);

  column->addWidget(fieldLabel("รหัสผ่านร้าน"));
  password_ = new QLineEdit;
  password_->setObjectName("login_password");
  password_->setEchoMode(QLineEdit::Password);
  password_->setMinimumHeight(44);
  QAction* eye = password_->addAction(passwordEyeIcon(true), QLineEdit::TrailingPosition);
  // redraw() finds the action by this name to change its icon and tooltip.
  eye->setObjectName("login_password_eye");
  connect(eye, &QAction::triggered, this, [this] {
    state_->passwordHidden = !state_->passwordHidden;
    redraw();
  });
  // Enter in the password field does the same as the sell button.
  connect(password_, &QLineEdit::returnPressed, this, [this] {
    if (!state_->busy) loginPassword(state_, code_->text().toStdString(), password_->text().toStdString());
  });
  column->addWidget(password_);

  QPushButton* forgot = makePosButton(PosButtonKind::text, "ลืมรหัสผ่านร้าน");
  forgot->setObjectName("login_forgot");
  connect(forgot, &QPushButton::clicked, this, [this] { openWebLogin(state_); });
  column->addWidget(forgot, 0, Qt::AlignRight);

  auto* note = new PosWrappedLabel("เข้าสู่ร้านและตั้งรหัสผ่านบนเว็บ TAMBERLO ปุ่มเข้าขายจะเปิดเบราว์เซอร์ให้");
  PosTheme::thai(color(kSlate), 12).applyTo(note);
  column->addWidget(note);

  message_ = new PosWrappedLabel;
  message_->setObjectName("login_message");
  PosTheme::thai(color(kError), 14).withWeight(700).applyTo(message_);
  // Created empty; redraw() hides it until there is a message.
  column->addWidget(message_);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  sell_ = makePosButton(PosButtonKind::filled, "เข้าขาย");
  sell_->setObjectName("login_sell");
  sell_->setMinimumHeight(46);
  connect(sell_, &QPushButton::clicked, this,
          [this] { loginPassword(state_, code_->text().toStdString(), password_->text().toStdString()); });
  actions->addWidget(sell_, 1);
  QPushButton* registerShop = makePosButton(PosButtonKind::outlined, "สมัครเปิดร้าน");
  registerShop->setObjectName("login_register");
  registerShop->setMinimumHeight(46);
  connect(registerShop, &QPushButton::clicked, this, [this] { state_->navigation.push("/register-shop", {}); });
  actions->addWidget(registerShop, 1);
  column->addLayout(actions);

  QPushButton* demo = makePosButton(PosButtonKind::outlined, "ทดลองร้านเดโม่");
  demo->setObjectName("login_demo");
  demo->setMinimumHeight(46);
  connect(demo, &QPushButton::clicked, this, [this] { loginDemo(state_); });
  column->addWidget(demo);

  addSocialSignIn(column);

  QPushButton* privacy = makePosButton(PosButtonKind::text, "ความเป็นส่วนตัว / ขอลบบัญชี");
  privacy->setObjectName("login_privacy");
  connect(privacy, &QPushButton::clicked, this, [this] {
    // This navigation callback is optional; without it the button does nothing.
    if (state_->navigation.pushAccountPrivacy) state_->navigation.pushAccountPrivacy(this);
  });
  column->addWidget(privacy, 0, Qt::AlignHCenter);
  // Repeated taps and a long press both lead to the same page.
  column->addWidget(new VersionLabel(
      state_->context.scheduler, [this] { tapVersion(); }, [this] { state_->navigation.go("/superadmin/login"); }));

  // Appends, because addSocialSignIn() has already put its two buttons in the list. The privacy
  // button and the version label are left out and stay usable during a sign-in.
  busyDisabled_.insert(busyDisabled_.end(), {code_, password_, pinEntry_, forgot, sell_, registerShop, demo});
  return card;
}

// "or sign in with" and the Google and Apple buttons.
void LoginPage::addSocialSignIn(QVBoxLayout* column) {
  auto* divider = new QHBoxLayout;
  // Two passes draw line, words, line: the words are added after the first line.
  for (int side = 0; side < 2; ++side) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    setPosTextColor(line, kLine);
    divider->addWidget(line, 1);
    if (side == 0) {
      auto* words = new QLabel("หรือเข้าด้วย");
      PosTheme::thai(color(kSlate), 12).applyTo(words);
      divider->addWidget(words);
    }
  }
  column->addLayout(divider);
  auto* social = new QHBoxLayout;
  social->setSpacing(10);
  for (const auto& [name, text] : {std::pair{"login_google", "Google"}, std::pair{"login_apple", "Apple"}}) {
    QPushButton* button = makePosButton(PosButtonKind::outlined, text);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [this] { openWebLogin(state_); });
    social->addWidget(button, 1);
    // Listed here because buildCard() has no pointer to these buttons.
    busyDisabled_.push_back(button);
  }
  column->addLayout(social);
}

bool LoginPage::busy() const { return state_->busy; }
QString LoginPage::message() const { return qs(state_->message.value_or("")); }
// Reads the panel's own hidden flag, so the answer holds even while the page is not on screen.
bool LoginPage::showsWelcome() const { return !welcome_->isHidden(); }

// Counts taps that follow each other closely. The window runs from one tap to the next, not over
// the whole series, so a pause longer than kTapWindow makes the next tap number one.
void LoginPage::tapVersion() {
  const auto now = state_->context.scheduler.now();
  if (!lastVersionTap_ || now - *lastVersionTap_ > kTapWindow) versionTaps_ = 0;
  lastVersionTap_ = now;
  if (++versionTaps_ < kVersionTaps) return;
  // Starts from zero again, so a further tap does not navigate a second time.
  versionTaps_ = 0;
  state_->navigation.go("/superadmin/login");
}

void LoginPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // At exactly kWelcomeMinWidth the panel is shown; one pixel less hides it.
  welcome_->setVisible(event->size().width() >= kWelcomeMinWidth);
}

// Copies the State into the controls and changes nothing in it, so it may be called as often as
// needed once the card is built.
void LoginPage::redraw() {
  const bool busy = state_->busy;
  for (QWidget* control : busyDisabled_) control->setEnabled(!busy);
  sell_->setText(busy ? "กำลังเข้า…" : "เข้าขาย");
  message_->setText(qs(state_->message.value_or("")));
  message_->setVisible(state_->message.has_value());
  password_->setEchoMode(state_->passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
  if (QAction* eye = password_->findChild<QAction*>("login_password_eye")) {
    eye->setIcon(passwordEyeIcon(state_->passwordHidden));
    eye->setToolTip(state_->passwordHidden ? "แสดงรหัสผ่าน" : "ซ่อนรหัสผ่าน");
  }
  // Depends on the typed code as well as on the accounts, so it is worked out anew each time
  // instead of being stored.
  const bool remembered = hasRememberedGoogleOwner(state_->context, code_->text().toStdString());
  pinEntry_->setVisible(remembered);
  pinEntryNote_->setVisible(remembered);
}

}  // namespace tamberlo
