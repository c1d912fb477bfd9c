#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The bill discount dialog's arithmetic: the field in baht or per cent of
// the cart's subtotal.
namespace pay_discount {

enum class DiscountMode { baht, percent };

inline constexpr double kMaxBaht = 1'000'000'000;

// The field's text without ",", read as a number; 0 when it does not read.
double valueOf(std::string_view text);
// True when the trimmed text reads as the number zero (a tap selects it).
bool readsAsZero(std::string_view text);
// The discount that saving gives, in baht.
double discountOf(DiscountMode mode, double value, double base);
// The field's text after a switch of mode, keeping the same discount.
std::string convertText(DiscountMode from, DiscountMode to, std::string_view text, double base);
// Empty for 0, no decimals when whole, else two: the field's start and a
// converted value.
std::string fieldText(double amount);

}  // namespace pay_discount
}  // namespace tamberlo
