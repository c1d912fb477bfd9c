#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamberlo {

// The amount typed on the pay sheet, kept as its text: digits and at most one
// point, at most 9 digits and 2 decimals. Keys that write a whole new value
// (quick amounts, exact) are not limited.
class PaySheetEntry {
 public:
  static constexpr int kMaxDigits = 9;
  static constexpr int kMaxDecimals = 2;

  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

  // "0" to "9", "00" or ".".
  void appendKey(std::string_view key);
  void pushDigits(std::string_view digits);
  void backspace();
  void clear() { text_.clear(); }
  void set(double amount) { text_ = fixedForm(amount); }

  // The entry read exactly, in whole satang; 0 when it does not read.
  int64_t satang() const;
  double paid() const;

  // No decimals for a whole amount, else exactly two: 32.50, 120.
  static std::string fixedForm(double amount);
  // What the received box shows for the typed text.
  static std::string paidDisplay(const std::string& text);

 private:
  std::string text_;
};

}  // namespace tamberlo
