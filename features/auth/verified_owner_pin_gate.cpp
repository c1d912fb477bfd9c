/*
 * Confirms a shop's owner by PIN against a loaded roster, in one coroutine that ends in an owner
 * or none. The gate normalises the shop code, checks the cloud scope on both sides of the roster
 * load, then pushes a sheet built from the owner it found. Page visibility and the caller's
 * authorisation are asked again before each dialog and before the result is returned, since either
 * can be lost while the coroutine is suspended. An exception on the way to the owner leads to the
 * alert and none.
 */
#include "features/auth/verified_owner_pin_gate.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "core/demo_shop.hpp"
#include "services/auth/shop_auth_store.hpp"
#include "services/auth/verified_owner_roster.hpp"
#include "ui/controls/pos_buttons.hpp"
#include "ui/navigation/pos_navigator.hpp"
#include "ui/text/pos_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {
namespace {

using namespace pos_colors;

constexpr int kWidth = 420;
// Bounds the roster load alone; the scope checks before and after it are awaited outside this
// limit.
constexpr std::chrono::milliseconds kRosterLimit{8000};

// The one alert of the gate, whatever went wrong.
AuthDialog* unconfirmedAlert() {
  auto* alert = new AuthDialog(kWidth);
  alert->setObjectName("verified_owner_unconfirmed");
  QVBoxLayout* column = dialogColumn(alert, "ยังยืนยัน PIN เจ้าของร้านไม่ได้");
  column->addWidget(
      dialogText("กรุณาเชื่อมต่ออินเทอร์เน็ตและซิงก์รายชื่อพนักงานจากเครื่องเดิมก่อน แล้วลองเข้าสู่ระบบอีกครั้ง "
                 "เครื่องนี้จะไม่สร้างหรือเปลี่ยน PIN ให้"));
  QHBoxLayout* actions = addActionRow(column);
  QPushButton* close = makePosButton(PosButtonKind::text, "ปิด");
  close->setObjectName("verified_owner_unconfirmed_close");
  QObject::connect(close, &QPushButton::clicked, alert, [alert] { alert->closeWith({}); });
  actions->addWidget(close);
  return alert;
}

// An empty function or one that throws counts as a refusal, so callers get a plain yes or no and
// no exception escapes into a button handler.
bool safely(const std::function<bool()>& authorize) {
  try {
    return authorize && authorize();
  } catch (...) {
    return false;
  }
}

}  // namespace

// Enter in the field and the confirm button both run submit(), while cancel closes with an empty
// owner. The authorize function is kept because submit() asks it again at each press.
VerifiedOwnerPinSheet::VerifiedOwnerPinSheet(ShopStaff owner, std::function<bool()> authorize, QWidget* parent)
    : AuthDialog(kWidth, parent),
      owner_(std::move(owner)),
      authorize_(std::move(authorize)),
      pin_(makeDigitsField(6, true)),
      error_(new PosWrappedLabel) {
  setObjectName("verified_owner_sheet");
  QVBoxLayout* column = dialogColumn(this, "ยืนยันเจ้าของร้าน");
  auto* name = new QLabel(qs(owner_.name));
  PosTheme::thai(color(kInk), 16).withWeight(700).applyTo(name);
  column->addWidget(name);
  column->addWidget(dialogText("ใส่ PIN เจ้าของร้านเดิมที่ตั้งไว้บนเครื่องหลัก"));
  column->addWidget(fieldTitle("PIN เจ้าของร้าน"));
  pin_->setObjectName("verified_owner_pin");
  connect(pin_, &QLineEdit::returnPressed, this, [this] { submit(); });
  column->addWidget(pin_);
  addErrorLine(column, error_, "verified_owner_error");
  QHBoxLayout* actions = addActionRow(column);
  QPushButton* cancel = makePosButton(PosButtonKind::text, "ยกเลิก");
  cancel->setObjectName("verified_owner_cancel");
  connect(cancel, &QPushButton::clicked, this, [this] { closeWith(std::optional<ShopStaff>()); });
  actions->addWidget(cancel);
  QPushButton* confirm = makePosButton(PosButtonKind::filled, "ยืนยัน PIN");
  confirm->setObjectName("verified_owner_pin_confirm");
  connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
  actions->addWidget(confirm);
  // Focus waits for the next turn of the event loop, after construction has finished. With pin_ as
  // the context, the call is dropped if the field is destroyed first.
  QTimer::singleShot(0, pin_, [field = pin_] { field->setFocus(); });
}

QString VerifiedOwnerPinSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// Authorisation comes before the PIN: once it is gone the sheet closes with none, even for a
// correct PIN. A wrong PIN shows the error and leaves the sheet open for another try.
void VerifiedOwnerPinSheet::submit() {
  if (!safely(authorize_)) {
    closeWith(std::optional<ShopStaff>());
    return;
  }
  static const QRegularExpression rule("^\\d{4,6}$");
  const QString pin = pin_->text().trimmed();
  // The pattern is tested first, so an empty field or "123" is turned down without reaching the
  // hash check.
  if (rule.match(pin).hasMatch() && ShopAuthStore::verifySecret(pin.toStdString(), owner_.pinHash)) {
    closeWith(std::optional<ShopStaff>(owner_));
    return;
  }
  error_->setText("PIN เจ้าของร้านไม่ถูกต้อง");
  error_->show();
  recenter();
}

Future<std::optional<ShopStaff>> showVerifiedOwnerPinGate(std::function<bool()> authorize, QWidget* page,
                                                          VerifiedOwnerGateContext context, std::string shopCode) {
  QPointer<QWidget> caller(page);
  // The references stay valid across each co_await because both variables live in the coroutine
  // frame. The QPointer turns null if the page is destroyed meanwhile.
  auto allowed = [&caller, &authorize] { return caller && caller->isVisible() && safely(authorize); };
  const std::string code = ShopAuthStore::normalizePhone(shopCode);
  if (!ShopAuthStore::isValidThaiMobile(code) || DemoShop::isDemo(code) || !allowed()) co_return std::nullopt;

  std::optional<ShopStaff> owner;
  // C++ forbids co_await inside a catch block, so the handler only records the failure and the
  // alert is awaited after it.
  bool failed = false;
  try {
    Future<void> cloud = context.scope.requireCloud(code);
    co_await cloud;
    Future<std::optional<nlohmann::ordered_json>> read =
        withTimeout(context.scheduler, context.loadRoster(code), kRosterLimit, "verified owner roster");
    const std::optional<nlohmann::ordered_json> roster = co_await read;
    // Time passes while the roster loads, so the scope is checked again before the answer is used.
    Future<void> stillCloud = context.scope.requireCloud(code);
    co_await stillCloud;
    if (!allowed()) co_return std::nullopt;
    owner = verifiedRosterOwner(roster, code, context.clock);
  } catch (...) {
    failed = true;
  }
  if (failed) {
    if (allowed()) {
      if (PosNavigator* navigator = PosNavigator::rootOf(caller)) {
        Future<std::any> closed = navigator->push(unconfirmedAlert(), RouteKind::dialog, false)->result();
        co_await closed;
      }
    }
    co_return std::nullopt;
  }
  if (!allowed()) co_return std::nullopt;
  PosNavigator* navigator = PosNavigator::rootOf(caller);
  if (!navigator) co_return std::nullopt;
  Future<std::optional<std::optional<ShopStaff>>> closed = navigator->pushFor<std::optional<ShopStaff>>(
      new VerifiedOwnerPinSheet(*owner, authorize), RouteKind::dialog, false);
  // The outer optional is empty when the route ends without a value, the inner one when the sheet
  // itself closed with none; both become none below.
  const std::optional<std::optional<ShopStaff>> result = co_await closed;
  if (!allowed()) co_return std::nullopt;
  co_return result ? *result : std::nullopt;
}

}  // namespace tamberlo
