/*
 * Sorts hardware key events into amount entry, navigation and scanner input. Each event runs
 * through a fixed order of tests; a claimed key is consumed on release too, though only the press
 * acts. Scan characters gather in the scan buffer until Enter, Return or Tab ends them, and the
 * text then goes to the coupon check or, if it is no coupon code, to the member lookup. While the
 * sheet is busy or done, amounts and scans are swallowed without effect.
 */
#include "features/till/pay/pay_sheet_keys.hpp"

#include <QKeyEvent>
#include <algorithm>
#include <cctype>
#include <regex>

#include "core/format/display_money.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/common/record_text.hpp"
#include "domain/models/members/member_barcode.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/pay/pay_sheet_host.hpp"
#include "features/till/pay/pay_sheet_services.hpp"
#include "features/till/pay/pay_sheet_state.hpp"
#include "features/till/scan/till_scan_keys.hpp"
#include "services/promo/receipt_coupon_store.hpp"

namespace tamberlo {
namespace {

// Return on the main keyboard does not count: it may end a scan, but must not confirm or close the
// payment.
bool isKeypadEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Enter ||
         (event->key() == Qt::Key_Return && event->modifiers().testFlag(Qt::KeypadModifier));
}

// "0" to "9" or "." for a key of the numeric keypad, else "".
std::string keypadDigit(const QKeyEvent* event) {
  if (!event->modifiers().testFlag(Qt::KeypadModifier)) return {};
  const int key = event->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
  // A comma is read as the point, for keypads whose decimal key types one.
  if (key == Qt::Key_Period || key == Qt::Key_Comma) return ".";
  return {};
}

std::string upperTrimmed(const std::string& text) {
  std::string out = trimWhitespace(text);
  // Taking unsigned char keeps toupper defined for the bytes of non-ASCII text.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

}  // namespace

bool PaySheetKeys::onHardwareKey(QKeyEvent* event) {
  const bool down = event->type() == QEvent::KeyPress;
  const bool keypadEnter = isKeypadEnter(event);
  // Tested first, so that after a finished sale the keypad's Enter closes the sheet instead of
  // reaching the confirm step below.
  if (state_.done && keypadEnter) {
    if (down && !state_.busy) sheet_.closePay();
    return true;
  }
  const int key = event->key();
  // Esc is the way back, as the back button, and never a scan character.
  if (key == Qt::Key_Escape) {
    // Holding Esc down goes back once, not once for each repeat.
    if (down && !event->isAutoRepeat()) sheet_.onSystemBack();
    return true;
  }
  const bool idle = !state_.busy && !state_.done;
  if (const std::string digit = keypadDigit(event); !digit.empty()) {
    if (down && idle) {
      // A keypad digit drops a half-received scan and marks the amount as typed by hand, which the
      // Enter below requires.
      scan_.clear();
      keypadEntry_ = true;
      sheet_.appendKey(digit);
    }
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
    if (!down) return true;
    // Worked out before the mark is reset and the buffer taken. Keypad 5, 0, Enter confirms; an
    // Enter that follows scan characters does not, so a scanner's closing key cannot confirm a
    // payment.
    const bool confirming = keypadEnter && keypadEntry_ && scan_.empty();
    keypadEntry_ = false;
    const auto taken = scan_.take(services_.scheduler.now());
    // The scan has been taken by now, so one that ends while the sheet is busy is discarded, not
    // applied later.
    if (!idle) return true;
    if (taken.fresh && !taken.text.empty()) {
      applyPaymentScan(taken.text);
    } else if (confirming) {
      sheet_.confirm();
    }
    return true;
  }
  if (key == Qt::Key_F9) return true;
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (down && idle) {
      // A pending scan is corrected first; the amount is touched only when no scan characters
      // wait.
      if (!scan_.empty()) {
        scan_.backspace();
      } else {
        sheet_.backspace();
      }
    }
    return true;
  }
  // A control character (Ctrl with a letter) is no scan character: left to
  // the focused control.
  if (const std::string character = event->text().toStdString(); isScanCharacter(character)) {
    if (down && idle) {
      // Withdraws the keypad mark, so the next Enter belongs to the scan.
      keypadEntry_ = false;
      noteMemberScanChar(character);
    }
    return true;
  }
  return false;
}

void PaySheetKeys::noteMemberScanChar(const std::string& character) {
  scan_.note(character, services_.scheduler.now());
}

Future<void> PaySheetKeys::applyPaymentScan(std::string text) {
  // One coupon check runs at a time; scans that arrive meanwhile, member cards included, are
  // dropped.
  if (state_.couponChecking) co_return;
  const std::string code = upperTrimmed(text);
  static const std::regex couponPattern("^(98[0-9]{10}|CPN-[A-Z0-9\\-]{4,})$");
  // Both tests must pass, otherwise the code is tried as a member card. For example, "cpn-ab12"
  // arrives here as "CPN-AB12" and fits the pattern.
  if (!std::regex_match(code, couponPattern) || !ReceiptCouponStore::looksLikeCode(code)) {
    applyMemberScan(code);
    co_return;
  }
  state_.couponChecking = true;
  auto alive = state_.alive;
  TillController& till = services_.cart;
  std::optional<std::string> refusal;
  bool failed = false;
  try {
    auto check = till.applyCouponCode(code);
    refusal = co_await check;
  } catch (...) {
    // Only noted here, so that couponChecking is still released below; left set, it would block
    // every later scan.
    failed = true;
  }
  if (!*alive) co_return;
  state_.couponChecking = false;
  if (failed) co_return;
  if (refusal) {
    state_.message = refusal;
  } else {
    const CartState& cart = till.state();
    state_.message = "ใช้คูปอง " + cart.couponCode.value_or("") + " ลด " + formatDisplayMoney(cart.cartDiscount) + " บาท";
    sheet_.restorePayCustomerDisplay();
  }
  sheet_.changed();
}

void PaySheetKeys::applyMemberScan(const std::string& code) {
  const Member* found = nullptr;
  int matches = 0;
  for (const auto& member : services_.shared.membersProvider.value()) {
    if (!MemberBarcode::matches(member.phone, code)) continue;
    // Counts on instead of stopping at the first hit: when two members match the same code,
    // neither is chosen.
    ++matches;
    found = &member;
  }
  if (!MemberBarcode::phoneCode(code).empty() && matches == 1) {
    const Member member = *found;
    services_.cart.setMember({.id = member.id, .name = member.name, .phone = member.phone, .points = member.points});
    state_.message = "เลือกสมาชิก " + (member.name && !member.name->empty() ? *member.name : member.phone);
    sheet_.restorePayCustomerDisplay();
  } else {
    state_.message = "หน้านี้สแกนได้เฉพาะบัตรสมาชิกหรือคูปอง";
  }
  sheet_.changed();
}

}  // namespace tamberlo
