/*
 * Builds the form for opening a shop on this device and runs the sign-up behind it. submit() marks
 * the page busy, gathers the fields and starts the registerShop() coroutine, which checks password
 * and PIN, creates the account, adds a directory entry, sets up the staff roster with its owner
 * and goes to "/login". Page and coroutine share one State; the page may be hidden or deleted
 * during a wait, so shown() is asked before it is touched again. A failure reaches the callback in
 * submit(), which ends the busy state and shows a message.
 */
#include "features/auth/register_shop_page.hpp"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "core/shell_errors.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/dialogs/auth_dialog.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/pos_notice_messenger.hpp"
#include "ui/notices/snack_bar.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

// Held by the page and by the running coroutine, so it can outlive the page. context is a plain
// reference and must stay valid until the sign-up has ended.
struct RegisterShopPage::State {
  AuthContext& context;
  AuthNavigation navigation;
  RegisterShopPage* page;  // null once the page is gone
  bool busy = false;
  std::optional<std::string> error;
  bool passwordsHidden = true;

  // A page the router has replaced is hidden at once and deleted later.
  bool shown() const { return page && page->isVisible(); }
};

namespace {

using RegisterState = RegisterShopPage::State;
using namespace pos_colors;

// The state error's own message; any other failure is not shown as it is.
std::string failureMessage(const std::exception_ptr& error) {
  // The type behind an exception_ptr is found by rethrowing it. The pointer must not be null;
  // submit() checks hasError() before calling.
  try {
    std::rethrow_exception(error);
  } catch (const StateError& e) {
    return e.what();
  } catch (...) {
    return "สมัครไม่สำเร็จ";
  }
}

// The parameters are taken by value because a coroutine keeps them in its own frame, while
// references could dangle after the first wait. The checks throw StateError, whose text the form
// shows unchanged.
Future<void> registerShop(std::shared_ptr<RegisterState> state, ShopRegistration form, std::string confirm) {
  AuthContext& c = state->context;
  if (form.password != confirm) throw StateError("รหัสผ่านไม่ตรงกัน");
  // The whole text must be ASCII digits: "1234" and "123456" pass, "123" and "12a4" do not.
  static const QRegularExpression pinRule("^[0-9]{4,6}$");
  if (!pinRule.match(qs(form.ownerPin)).hasMatch()) throw StateError("กำหนด PIN เจ้าของร้านเป็นตัวเลข 4–6 หลัก");
  Future<void> accountsLoaded = c.accounts.hydrate();
  co_await accountsLoaded;
  // Copied before form is moved into the registration, since ensureOwner() needs the PIN
  // afterwards.
  const std::string pin = form.ownerPin;
  Future<ShopAuthAccount> registered = c.accounts.registerShop(std::move(form));
  const ShopAuthAccount account = co_await registered;
  Future<void> directoryLoaded = c.platform.hydrate();
  co_await directoryLoaded;
  // Nothing waits for this entry. A throw from the call itself ends in the empty catch, a failed
  // future in the empty onComplete, and the sign-up goes on either way.
  try {
    // The directory entry is a convenience; the shop exists without it.
    c.platform.registerShop(account.email, account.shopName, account.ownerName, account.phone, account.storeId)
        .onComplete([](const Future<PlatformShop>&) {});
  } catch (...) {
  }
  if (!state->shown()) co_return;
  StaffStore& staff = c.stores.staff();
  Future<void> imported = staff.importRosterFromAuth(account.storeId);
  co_await imported;
  Future<ShopStaff> owner = staff.ensureOwner(account.ownerName, pin, account.storeId);
  co_await owner;
  // Asked again after the last wait, because state->page is null once the page is deleted and is
  // used right below.
  if (!state->shown()) co_return;
  if (auto notices = PosNotice::maybeOf(state->page)) {
    notices->showSnackBar(SnackBar::plain(qs("เปิดร้านบนเครื่องนี้สำเร็จ · รหัสร้าน = " + account.storeId)));
  }
  state->navigation.go("/login");
}

}  // namespace

RegisterShopPage::RegisterShopPage(AuthContext& context, AuthNavigation navigation, QString initialEmail,
                                   QWidget* parent)
    : QWidget(parent),
      state_(std::make_shared<RegisterState>(
          RegisterState{.context = context, .navigation = std::move(navigation), .page = this})) {
  setObjectName("register_shop_page");
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, color(kPage));
  setPalette(palette);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(new PosChromeAppBar("สมัครเปิดร้าน", {.onBack = [this] { state_->navigation.go("/login"); }}));

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget;
  auto* centred = new QHBoxLayout(holder);
  centred->setContentsMargins(16, 20, 16, 24);
  auto* card = new QFrame;
  card->setObjectName("register_card");
  card->setProperty("posKind", "card");
  card->setMaximumWidth(kFormMaxWidth);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(8);

  shopName_ = addField(column, "register_shop_name", "ชื่อร้าน *");
  ownerName_ = addField(column, "register_owner_name", "ชื่อเจ้าของ");
  phone_ = addField(column, "register_phone", "เบอร์โทร / รหัสร้าน *", "ระบบจะใช้เบอร์นี้เป็นรหัสร้านตลอด");
  phone_->setPlaceholderText("เช่น " + qs(std::string(DemoShop::kShopCode)));
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // Limits the characters only: digits, plus, spaces and hyphens. An empty field passes, and
  // spaces or hyphens stay in the text that submit() reads.
  phone_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9+\\s-]*"), phone_));
  email_ = addField(column, "register_email", "อีเมล (ถ้ามี)");
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  email_->setText(initialEmail);
  password_ = addField(column, "register_password", "รหัสผ่าน *", "อย่างน้อย 4 ตัว");
  QAction* eye = password_->addAction(passwordEyeIcon(true), QLineEdit::TrailingPosition);
  eye->setObjectName("register_password_eye");
  connect(eye, &QAction::triggered, this, [this] {
    state_->passwordsHidden = !state_->passwordsHidden;
    redraw();
  });
  confirm_ = addField(column, "register_confirm", "ยืนยันรหัสผ่าน *");
  connect(confirm_, &QLineEdit::returnPressed, this, [this] { submit(); });

  auto* pinTitle = new QLabel("PIN เจ้าของร้าน *");
  PosTheme::thai(color(kInk), 13).withWeight(600).applyTo(pinTitle);
  column->addWidget(pinTitle);
  ownerPin_ = makeDigitsField(6, true);
  ownerPin_->setObjectName("register_owner_pin");
  connect(ownerPin_, &QLineEdit::returnPressed, this, [this] { submit(); });
  column->addWidget(ownerPin_);
  auto* pinHelp = new QLabel("ตัวเลข 4–6 หลัก สำหรับเข้าหน้าขาย");
  PosTheme::thai(color(kSlate), 12).applyTo(pinHelp);
  column->addWidget(pinHelp);

  error_ = new PosWrappedLabel;
  error_->setObjectName("register_error");
  PosTheme::thai(color(kError), 14).withWeight(700).applyTo(error_);
  column->addWidget(error_);
  submit_ = makePosButton(PosButtonKind::filled, "เปิดร้านบนเครื่องนี้");
  submit_->setObjectName("register_submit");
  submit_->setMinimumHeight(46);
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
  column->addWidget(submit_);
  QPushButton* haveShop = makePosButton(PosButtonKind::text, "มีร้านแล้ว — เข้าสู่ระบบ");
  haveShop->setObjectName("register_have_shop");
  connect(haveShop, &QPushButton::clicked, this, [this] { state_->navigation.go("/login"); });
  column->addWidget(haveShop, 0, Qt::AlignHCenter);

  centred->addStretch(1);
  // With stretches of 1, 100 and 1 the card takes nearly the whole width on a narrow window. Once
  // it reaches its maximum width, the outer two share the rest and keep it centred.
  centred->addWidget(card, 100);
  centred->addStretch(1);
  scroll->setWidget(holder);
  page->addWidget(scroll, 1);
  // Comes last because it touches fields created above; it sets the first echo mode and hides the
  // empty error label.
  redraw();
}

// A sign-up still running holds State on its own; the null makes shown() false for it from here
// on.
RegisterShopPage::~RegisterShopPage() { state_->page = nullptr; }

// Adds title, field and, if help is given, a note below. The order of the calls is the order on
// the form.
QLineEdit* RegisterShopPage::addField(QVBoxLayout* column, const QString& name, const QString& label,
                                      const QString& help) {
  auto* title = new QLabel(label);
  PosTheme::thai(color(kInk), 13).withWeight(600).applyTo(title);
  column->addWidget(title);
  auto* field = new QLineEdit;
  field->setObjectName(name);
  field->setMinimumHeight(44);
  column->addWidget(field);
  if (!help.isEmpty()) {
    auto* note = new QLabel(help);
    PosTheme::thai(color(kSlate), 12).applyTo(note);
    column->addWidget(note);
  }
  return field;
}

bool RegisterShopPage::busy() const { return state_->busy; }
QString RegisterShopPage::errorText() const { return qs(state_->error.value_or("")); }

void RegisterShopPage::submit() {
  // The disabled button does not stop Enter in the confirm or PIN field, which also lands here;
  // this check prevents a second run.
  if (state_->busy) return;
  state_->busy = true;
  state_->error.reset();
  redraw();
  ShopRegistration form{.email = email_->text().toStdString(),
                        .ownerName = ownerName_->text().toStdString(),
                        .ownerPin = ownerPin_->text().toStdString(),
                        .password = password_->text().toStdString(),
                        .phone = phone_->text().toStdString(),
                        .shopName = shopName_->text().toStdString()};
  // Weak, so the completion callback does not keep State alive by itself.
  std::weak_ptr<RegisterState> weak = state_;
  Future<void> run;
  // An exception thrown by the call itself becomes a failed future, so both kinds of failure go
  // through the one callback below.
  try {
    run = registerShop(state_, std::move(form), confirm_->text().toStdString());
  } catch (...) {
    run = Future<void>::error(std::current_exception());
  }
  run.onComplete([weak](const Future<void>& done) {
    auto held = weak.lock();
    // On success busy stays true, so the button remains disabled while the router leaves for
    // "/login". A page that is hidden or gone gets no error text.
    if (!done.hasError() || !held || !held->shown()) return;
    held->busy = false;
    held->error = failureMessage(done.exception());
    held->page->redraw();
  });
}

// Updates the existing widgets in place, so what the user has typed is kept. The one
// passwordsHidden flag drives both password fields and the eye icon.
void RegisterShopPage::redraw() {
  submit_->setEnabled(!state_->busy);
  error_->setText(qs(state_->error.value_or("")));
  error_->setVisible(state_->error.has_value());
  const auto echo = state_->passwordsHidden ? QLineEdit::Password : QLineEdit::Normal;
  password_->setEchoMode(echo);
  confirm_->setEchoMode(echo);
  // The action belongs to the line edit that created it, so it is found there by its object name
  // and needs no member.
  if (QAction* eye = password_->findChild<QAction*>("register_password_eye")) {
    eye->setIcon(passwordEyeIcon(state_->passwordsHidden));
  }
}

}  // namespace tamberlo
