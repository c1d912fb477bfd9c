/*
 * Checks a value against a bound and writes the Thai message, whose number comes from limitText
 * with commas between the thousands.
 */
#include "domain/models/common/number_bounds.hpp"

#include <cmath>
#include <cstdio>

namespace tamberlo {

bool NumberBound::holds(double value) const { return std::isfinite(value) && std::fabs(value) <= limit; }

std::string NumberBound::limitText() const {
  char digits[32];
  const bool whole = std::floor(limit) == limit;
  std::snprintf(digits, sizeof digits, whole ? "%.0f" : "%.2f", limit);
  const std::string text(digits);
  // Commas go only before the point, wherever a multiple of three digits is left: 9999999.99
  // splits into "9999999" and ".99", giving "9,999,999.99".
  const size_t point = text.find('.');
  const std::string wholePart = text.substr(0, point);
  std::string grouped;
  for (size_t i = 0; i < wholePart.size(); ++i) {
    if (i > 0 && (wholePart.size() - i) % 3 == 0) grouped += ',';
    grouped += wholePart[i];
  }
  return point == std::string::npos ? grouped : grouped + text.substr(point);
}

std::string NumberBound::message() const {
  std::string text = std::string(label) + "ต้องไม่เกิน " + limitText();
  if (*unit != '\0') text += std::string(" ") + unit;
  return text;
}

}  // namespace tamberlo
