/*
 * Turns keypad text into money, reading the typed digits without any floating point. Keys edit the
 * text under the digit and decimal limits, a strict reader turns that text into whole satang, and
 * two formatters go the other way: one writes an amount back as an entry, one fills the received
 * box. Text the reader refuses counts as 0 when an amount is asked for, yet is displayed as typed.
 */
#include "features/till/pay/pay_sheet_entry.hpp"

#include <cmath>
#include <cstdio>

#include "core/format/display_money.hpp"
#include "domain/models/common/money.hpp"
#include "platform/codec/ascii_digit.hpp"

namespace tamberlo {
namespace {

// Digits with at most one point and two decimals; anything else does not read.
bool readsExactly(const std::string& text, int64_t& satang) {
  int64_t whole = 0;
  int64_t fraction = 0;
  int decimals = 0;
  bool point = false;
  bool anyDigit = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (isAsciiDigit(c)) {
      anyDigit = true;
      if (point) {
        if (++decimals > 2) return false;
        fraction = fraction * 10 + (c - '0');
      } else {
        // Tested before the multiply, so whole ends with 13 digits at most and whole * 100 still
        // fits in int64_t.
        if (whole > 999'999'999'999LL) return false;
        whole = whole * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (!anyDigit) return false;
  // A single decimal means tenths: "12.5" reads fraction 5, made 50, giving 1250 satang.
  if (decimals == 1) fraction *= 10;
  satang = whole * 100 + fraction;
  return true;
}

}  // namespace

void PaySheetEntry::appendKey(std::string_view key) {
  if (key == ".") {
    if (text_.find('.') != std::string::npos) return;
    text_ = text_.empty() ? "0." : text_ + ".";
    return;
  }
  pushDigits(key);
}

void PaySheetEntry::pushDigits(std::string_view digits) {
  for (char c : digits) {
    const auto point = text_.find('.');
    // Digits past the second decimal are dropped: "1.5" with "00" becomes "1.50".
    if (point != std::string::npos && text_.size() - point - 1 >= kMaxDecimals) return;
    // A lone zero is replaced, not extended: "0" then "5" gives "5", and "0" then "00" stays "0".
    if (text_ == "0") {
      text_ = std::string(1, c);
      continue;
    }
    const size_t digitCount = text_.size() - (point == std::string::npos ? 0 : 1);
    if (digitCount >= kMaxDigits) return;
    text_.push_back(c);
  }
}

void PaySheetEntry::backspace() {
  if (!text_.empty()) text_.pop_back();
}

int64_t PaySheetEntry::satang() const {
  int64_t value = 0;
  return readsExactly(text_, value) ? value : 0;
}

double PaySheetEntry::paid() const { return satangToBaht(satang()); }

std::string PaySheetEntry::fixedForm(double amount) {
  const int64_t satang = bahtToSatang(amount);
  char text[40];
  if (satang % 100 == 0) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(satang / 100));
  } else {
    std::snprintf(text, sizeof text, "%.2f", satangToBaht(satang));
  }
  return text;
}

std::string PaySheetEntry::paidDisplay(const std::string& text) {
  if (text.empty()) return "0";
  if (text.back() == '.') return text;
  int64_t satang = 0;
  if (!readsExactly(text, satang)) return text;
  // Typed decimals are kept without their trailing zeros, so "32.50" shows 32.5; "120.00" has no
  // odd satang and takes the money format below.
  if (text.find('.') != std::string::npos && satang % 100 != 0) {
    std::string shown = text;
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
  }
  return formatDisplayMoney(satangToBaht(satang));
}

}  // namespace tamberlo
