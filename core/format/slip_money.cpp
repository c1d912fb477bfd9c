#include "core/format/slip_money.hpp"

#include <cmath>
#include <cstdio>

#include "domain/models/common/number_rules.hpp"

namespace tamberlo {

namespace {

// Amounts closer than this to a whole baht print without satang.
constexpr double kWholeTolerance = 1e-9;

// The magnitude with `decimals` (0 or 2) fraction digits, rounded half away
// from zero like every money amount.
std::string formatMagnitude(double magnitude, int decimals) {
  const double scale = decimals == 0 ? 1.0 : 100.0;
  const double scaled = std::round(magnitude * scale);
  const double fraction = std::fmod(scaled, scale);
  const double whole = (scaled - fraction) / scale;
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", whole);
  std::string text = groupThousands(buffer);
  if (decimals > 0) {
    std::snprintf(buffer, sizeof buffer, ".%02d", static_cast<int>(fraction));
    text += buffer;
  }
  return text;
}

bool allZero(const std::string& text) { return text.find_first_not_of("0.,") == std::string::npos; }

}  // namespace

std::string groupThousands(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string formatSlipMoney(double amount) {
  amount = finiteOrZero(amount);
  const bool whole = std::fabs(amount - std::round(amount)) < kWholeTolerance;
  std::string magnitude = formatMagnitude(std::fabs(amount), whole ? 0 : 2);
  // A tiny negative amount that rounds to zero reads "0", not "-0".
  if (amount < 0 && !allZero(magnitude)) return "-" + magnitude;
  return magnitude;
}

}  // namespace tamberlo
