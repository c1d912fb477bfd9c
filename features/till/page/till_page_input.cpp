// The till page's keyboard, wedge and scan input.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "core/format/display_money.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/scan/till_key_filter.hpp"
#include "services/promo/receipt_coupon_code.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {
namespace {

// Turns key presses, wedge characters, submitted text and scan results into cart, search, coupon
// and payment actions. onFilteredKey judges a press once; onHardwareKey gathers the page's state
// into facts, lets decideTillKey choose, and runKeyAction carries the choice out. Submitted text
// goes to onQuerySubmit, which either searches the shelf or joins handleScanCode, where scan chip
// codes also arrive. Callbacks that may run later hold a weak reference to alive_ and check it
// before they touch the page.
TillKey tillKeyOf(const QKeyEvent& event) {
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  switch (event.key()) {
    case Qt::Key_F1:
      return TillKey::f1;
    case Qt::Key_F2:
      return TillKey::f2;
    case Qt::Key_F3:
      return TillKey::f3;
    case Qt::Key_F4:
      return TillKey::f4;
    case Qt::Key_F6:
      return TillKey::f6;
    case Qt::Key_F8:
      return TillKey::f8;
    case Qt::Key_F9:
      return TillKey::f9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TillKey::enter;
    case Qt::Key_Escape:
      return TillKey::escape;
    case Qt::Key_Delete:
      return TillKey::del;
    // An = counts as plus, but a + does so only from the keypad; a + from the main block becomes
    // other.
    case Qt::Key_Equal:
      return TillKey::plus;
    case Qt::Key_Plus:
      return keypad ? TillKey::plus : TillKey::other;
    case Qt::Key_Minus:
      return TillKey::minus;
    default:
      return TillKey::other;
  }
}

// Walks up from the widget because focus may sit on a child inside an editor. The nearest editor
// decides by its read-only flag, and a null widget gives false.
bool isEditableText(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
  }
  return false;
}

}  // namespace

bool TillPage::onFilteredKey(QObject* watched, QKeyEvent* key) {
  if (key->type() == QEvent::KeyRelease) {
    // Events are recognised by address alone, and a later press may reuse that address, so a
    // release forgets the judged one.
    judgedEvent_ = nullptr;
    return false;
  }
  // Qt hands an ignored key on to each parent through the filter again:
  // the first judgement stands for all of them.
  auto* receiver = qobject_cast<QWidget*>(watched);
  // The same address is not enough: the receiver must also be an ancestor of the widget judged
  // first. A receiver that is not a widget leaves judgedReceiver_ null, so the next widget to get
  // the event judges it afresh.
  const bool passedOn = key == judgedEvent_ && receiver && judgedReceiver_ && receiver != judgedReceiver_ &&
                        receiver->isAncestorOf(judgedReceiver_);
  if (passedOn) {
    // What reaches the page unhandled meets its own shortcut layer.
    if (receiver == this && !judgedHandled_) return onPageShortcut(key);
    return judgedHandled_;
  }
  judgedEvent_ = key;
  judgedReceiver_ = receiver;
  judgedHandled_ = onHardwareKey(key);
  return judgedHandled_;
}

// Opening the settings does not consume the release; the event still goes on to the base filter.
// An object without the property yields false here.
bool TillPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched->property("tillOpensSettings").toBool()) {
    openTillSettings();
  }
  return QWidget::eventFilter(watched, event);
}

bool TillPage::otherTextFieldFocused() const {
  const QWidget* focus = QApplication::focusWidget();
  // The till's own search field is left out, since typing there must not switch the till keys off.
  return focus && focus != field_ && isEditableText(focus);
}

bool TillPage::keysAreOurs() const {
  if (!*alive_ || !isVisible()) return false;
  if (!routeIsCurrent()) return false;
  if (s_.hub.shopServicesOverlayOpenProvider.value()) return false;
  if (otherTextFieldFocused()) return false;
  // Keys typed into another window are not the till's.
  const QWidget* focus = QApplication::focusWidget();
  // With no focused widget at all the keys still count as the till's.
  return !focus || focus->window() == window();
}

bool TillPage::onHardwareKey(QKeyEvent* event) {
  // Repeats of a held key are left to Qt, so holding minus lowers the quantity once at most.
  if (event->isAutoRepeat() || !keysAreOurs()) return false;
  const QString query = field_->text();
  const std::string text = event->text().toStdString();
  std::optional<char16_t> label;
  // Qt key codes from 32 to 126 equal the ASCII characters, so Key_A gives 'A' (65), while F1 lies
  // far above the range and leaves no label.
  if (event->key() >= 32 && event->key() <= 126) label = static_cast<char16_t>(event->key());
  // Both forms of emptiness are kept because they differ for blanks: a query of two spaces is not
  // empty, but its trimmed form is.
  TillKeyFacts facts{.cartHasLines = !cart().state().isEmpty(),
                     .queryEmpty = query.isEmpty(),
                     .trimmedQueryEmpty = query.trimmed().isEmpty(),
                     .searchFocused = field_->hasFocus(),
                     .recentlyScanned = s_.keys.recentlyScanned(now()),
                     .typingMode = typingMode_,
                     .wedge = tillWedgeChar(text, label)};
  const TillKeyAction action = decideTillKey(tillKeyOf(*event), facts);
  // Only pass hands the key back to Qt. The action nothing carries on and returns true, so that
  // key is swallowed without effect.
  if (action == TillKeyAction::pass) return false;
  // A failing action ends in a debug line; the key was the till's either way.
  catchAction("key", [&] {
    runKeyAction(action, facts, query);
    return Future<void>::done();
  });
  return true;
}

void TillPage::runKeyAction(TillKeyAction action, const TillKeyFacts& facts, const QString& query) {
  switch (action) {
    case TillKeyAction::pass:
    case TillKeyAction::nothing:
      return;
    case TillKeyAction::openPay:
      catchAction("pay", [&] { return openPay(); });
      return;
    case TillKeyAction::submit:
      onQuerySubmit(query.trimmed());
      return;
    case TillKeyAction::searchTap:
      onSearchFieldTap();
      return;
    case TillKeyAction::hold:
      hold();
      return;
    case TillKeyAction::showHeld:
      showHeld();
      return;
    case TillKeyAction::calculator:
      openCalculator();
      return;
    case TillKeyAction::clearQuery:
      clearQuery();
      focusForScanner();
      return;
    case TillKeyAction::removeLast:
      // back() needs a line to exist, so decideTillKey may choose removeLast, bumpUp or bumpDown
      // only when cartHasLines is true.
      cart().removeLine(cart().state().lines.back().lineId);
      return;
    case TillKeyAction::bumpUp:
      cart().bumpQty(cart().state().lines.back().lineId, 1);
      return;
    case TillKeyAction::bumpDown:
      cart().bumpQty(cart().state().lines.back().lineId, -1);
      return;
    case TillKeyAction::wedge:
      // The dereference relies on wedge being chosen only when facts.wedge holds a value.
      wedgeInput(*facts.wedge);
      return;
  }
}

bool TillPage::onPageShortcut(QKeyEvent* event) {
  const TillKey key = tillKeyOf(*event);
  const bool lines = !cart().state().isEmpty();
  // F8 and F9 need only a line in the cart. Enter also depends on a blank search field and the
  // current time, which s_.keys weighs.
  const bool pay = (key == TillKey::f9 || key == TillKey::f8) ? lines
                   : key == TillKey::enter
                       ? s_.keys.shouldOpenPayOnEnter(lines, field_->text().trimmed().isEmpty(), now())
                       : false;
  if (!pay) return false;
  catchAction("pay", [&] { return openPay(); });
  return true;
}

// Appends at the end wherever the cursor stood, so "885" followed by "0" becomes "8850".
void TillPage::wedgeInput(const std::string& c) {
  const QString next = field_->text() + qs(c);
  field_->setText(next);
  field_->setCursorPosition(int(next.size()));
  s_.keys.markWedge(now());
  onQueryChanged(next);
  if (!field_->hasFocus()) field_->setFocus(Qt::OtherFocusReason);
  // Taking focus can raise the on-screen keyboard, so hiding it comes after setFocus.
  if (auto* source = WindowMetricsSource::of(this)) source->hideSoftKeyboard();
}

void TillPage::onQueryChanged(const QString& text) {
  // Each change drops the pending update, so "ab" followed quickly by "abc" publishes only "abc".
  // Blank text skips the delay and resets the shelf at once.
  queryTimer_.cancel();
  if (text.trimmed().isEmpty()) {
    s_.shelf.shelfQueryProvider.set("");
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  const std::string value = text.toStdString();
  queryTimer_ = s_.scheduler.after(kQueryDebounce, [this, alive, value] {
    if (alive.lock()) s_.shelf.shelfQueryProvider.set(value);
  });
}

void TillPage::clearQuery() {
  // Without the cancel, a pending timer could put the old query back on the shelf after the field
  // was emptied.
  queryTimer_.cancel();
  field_->clear();
  s_.shelf.shelfQueryProvider.set("");
}

void TillPage::onQuerySubmit(const QString& raw) {
  const std::string text = trimWhitespace(raw.toStdString());
  if (text.empty()) return;
  if (typingMode_) {
    const bool digits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // In typing mode text is a search only if nothing marks it as a code. An unknown "12345" is
    // all digits and still goes down the scan path, while an unknown word filters the shelf.
    const bool search = !cart().productForScan(text) && !digits && !ReceiptCouponCode::looksLike(text) &&
                        !MemberBarcode::looksLike(text);
    if (search) {
      queryTimer_.cancel();
      s_.shelf.shelfQueryProvider.set(text);
      return;
    }
  }
  s_.keys.markScan(now());
  catchAction("scan", [&] { return handleScanCode(text); });
}

Future<void> TillPage::handleScanCode(std::string code) {
  // Codes from onScanChipTap arrive without passing onQuerySubmit, so the scan is marked here as
  // well.
  s_.keys.markScan(now());
  // A rejected repeat still clears the field and restores focus, leaving the page ready for the
  // next scan without touching the cart.
  if (!duplicates_.accept(code, now())) {
    clearQuery();
    focusForScanner();
    return Future<void>::done();
  }
  if (ReceiptCouponCode::looksLike(code)) return handleCouponScan(code);
  // The cart is asked before the member card check, so a product whose code resembles a card
  // number is still sold.
  const ScanResult scanned = cart().scanOrAdd(code);
  clearQuery();
  if (scanned.tookEffect()) {
    focusForScanner();
    return Future<void>::done();
  }
  if (MemberBarcode::looksLike(code)) {
    notice("ยกเลิกรหัสบัตรแบบเก่าแล้ว กรุณาใช้บาร์โค้ดเบอร์โทร", 4000);
    focusForScanner();
    return Future<void>::done();
  }
  // A refused product: the till's flash message already says why.
  if (scanned.outcome == ScanOutcome::refused || !routeIsCurrent()) return Future<void>::done();
  return openQuickAdd(code);
}

Future<void> TillPage::openQuickAdd(std::string code) {
  std::weak_ptr<bool> alive = alive_;
  return s_.openers.openQuickAdd(this, std::move(code)).then([this, alive](const std::optional<Product>& product) {
    if (!alive.lock()) return;
    // An empty result adds nothing, yet focus returns to the scanner either way.
    if (product) cart().addProduct(*product);
    focusForScanner();
  });
}

Future<void> TillPage::handleCouponScan(std::string code) {
  clearQuery();
  // An empty cart ends here, before applyCouponCode is called.
  if (cart().state().isEmpty()) {
    notice("ใส่สินค้าก่อน แล้วค่อยยิงบาร์โค้ดคูปอง", 4000);
    focusForScanner();
    return Future<void>::done();
  }
  std::weak_ptr<bool> alive = alive_;
  return cart().applyCouponCode(code).then([this, alive](const std::optional<std::string>& error) {
    if (!alive.lock()) return;
    if (error) {
      notice(qs(*error));
    } else {
      // The state is read after the coupon went through, so the notice shows the resulting
      // discount.
      const CartState& state = cart().state();
      notice("ใช้คูปอง " + qs(state.couponCode.value_or("")) + " ลด " + qs(formatDisplayMoney(state.cartDiscount)) +
             " บาท");
    }
    focusForScanner();
  });
}

Future<void> TillPage::onScanChipTap() {
  clearQuery();
  std::weak_ptr<bool> alive = alive_;
  Future<std::optional<std::string>> scanned =
      s_.openers.barcodeScanner ? s_.openers.barcodeScanner(this) : Future<std::optional<std::string>>::value({});
  return scanned.then([this, alive](const std::optional<std::string>& code) -> Future<void> {
    if (!alive.lock()) return Future<void>::done();
    const std::string trimmed = trimWhitespace(code.value_or(""));
    if (trimmed.empty()) {
      focusForScanner();
      return Future<void>::done();
    }
    return handleScanCode(trimmed);
  });
}

}  // namespace tamberlo
