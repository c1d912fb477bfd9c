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
#include "features/hub/till_providers.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "features/till/scan/till_scan_keys.hpp"
#include "services/promo/receipt_coupon_store.hpp"

namespace tamberlo {
namespace {

bool isKeypadEnter(const QKeyEvent* event) {
  return event->key() == Qt::Key_Enter ||
         (event->key() == Qt::Key_Return && event->modifiers().testFlag(Qt::KeypadModifier));
}

// "0" to "9" or "." for a key of the numeric keypad, else "".
std::string keypadDigit(const QKeyEvent* event) {
  if (!event->modifiers().testFlag(Qt::KeypadModifier)) return {};
  const int key = event->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>('0' + (key - Qt::Key_0)));
  if (key == Qt::Key_Period || key == Qt::Key_Comma) return ".";
  return {};
}

std::string upperTrimmed(const std::string& text) {
  std::string out = trimWhitespace(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

}  // namespace

bool PaySheetKeys::onHardwareKey(QKeyEvent* event) {
  const bool down = event->type() == QEvent::KeyPress;
  const bool keypadEnter = isKeypadEnter(event);
  if (sheet_.done_ && keypadEnter) {
    if (down && !sheet_.busy_) sheet_.closePay();
    return true;
  }
  const int key = event->key();
  // Esc is the way back, as the back button, and never a scan character.
  if (key == Qt::Key_Escape) {
    if (down && !event->isAutoRepeat()) sheet_.onSystemBack();
    return true;
  }
  const bool idle = !sheet_.busy_ && !sheet_.done_;
  if (const std::string digit = keypadDigit(event); !digit.empty()) {
    if (down && idle) {
      scan_.clear();
      keypadEntry_ = true;
      sheet_.appendKey(digit);
    }
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
    if (!down) return true;
    const bool confirming = keypadEnter && keypadEntry_ && scan_.empty();
    keypadEntry_ = false;
    const auto taken = scan_.take(sheet_.services_.scheduler.now());
    if (!idle) return true;
    if (taken.fresh && !taken.text.empty()) {
      applyPaymentScan(taken.text);
    } else if (confirming) {
      sheet_.confirmation_.confirm();
    }
    return true;
  }
  if (key == Qt::Key_F9) return true;
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (down && idle) {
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
      keypadEntry_ = false;
      noteMemberScanChar(character);
    }
    return true;
  }
  return false;
}

void PaySheetKeys::noteMemberScanChar(const std::string& character) {
  scan_.note(character, sheet_.services_.scheduler.now());
}

Future<void> PaySheetKeys::applyPaymentScan(std::string text) {
  if (sheet_.couponChecking_) co_return;
  const std::string code = upperTrimmed(text);
  static const std::regex couponPattern("^(98[0-9]{10}|CPN-[A-Z0-9\\-]{4,})$");
  if (!std::regex_match(code, couponPattern) || !ReceiptCouponStore::looksLikeCode(code)) {
    applyMemberScan(code);
    co_return;
  }
  sheet_.couponChecking_ = true;
  auto alive = sheet_.alive_;
  TillController& till = sheet_.services_.hub.tillCartProvider();
  std::optional<std::string> refusal;
  bool failed = false;
  try {
    auto check = till.applyCouponCode(code);
    refusal = co_await check;
  } catch (...) {
    failed = true;
  }
  if (!*alive) co_return;
  sheet_.couponChecking_ = false;
  if (failed) co_return;
  if (refusal) {
    sheet_.message_ = refusal;
  } else {
    const CartState& cart = till.state();
    sheet_.message_ =
        "ใช้คูปอง " + cart.couponCode.value_or("") + " ลด " + formatDisplayMoney(cart.cartDiscount) + " บาท";
    sheet_.restorePayCustomerDisplay();
  }
  sheet_.changed();
}

void PaySheetKeys::applyMemberScan(const std::string& code) {
  const Member* found = nullptr;
  int matches = 0;
  for (const auto& member : sheet_.services_.hub.membersProvider.value()) {
    if (!MemberBarcode::matches(member.phone, code)) continue;
    ++matches;
    found = &member;
  }
  if (!MemberBarcode::phoneCode(code).empty() && matches == 1) {
    const Member member = *found;
    sheet_.services_.hub.tillCartProvider().setMember(
        {.id = member.id, .name = member.name, .phone = member.phone, .points = member.points});
    sheet_.message_ = "เลือกสมาชิก " + (member.name && !member.name->empty() ? *member.name : member.phone);
    sheet_.restorePayCustomerDisplay();
  } else {
    sheet_.message_ = "หน้านี้สแกนได้เฉพาะบัตรสมาชิกหรือคูปอง";
  }
  sheet_.changed();
}

}  // namespace tamberlo
