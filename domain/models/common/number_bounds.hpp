#pragma once

#include <string>

namespace tamberlo {

// The largest value a shop's records take for one kind of number. Beyond it
// a value is a slip of the keyboard or the file, and sums kept in satang or
// whole points would leave a 64-bit integer.
struct NumberBound {
  const char* label;  // Thai, as the message names the number
  double limit;       // the largest magnitude taken, either sign
  const char* unit;   // Thai, after the limit in the message; may be empty

  // A finite value whose magnitude is at most the limit.
  bool holds(double value) const;
  // "ราคาขายต้องไม่เกิน 9,999,999.99 บาท"
  std::string message() const;
  // "9,999,999.99"
  std::string limitText() const;
};

inline constexpr NumberBound kPriceBound{"ราคาขาย", 9'999'999.99, "บาท"};
inline constexpr NumberBound kCostBound{"ต้นทุน", 9'999'999.99, "บาท"};
inline constexpr NumberBound kStockBound{"สต็อก", 99'999'999, ""};
inline constexpr NumberBound kPointsBound{"แต้ม", 999'999'999, "แต้ม"};

}  // namespace tamberlo
