#include "domain/models/common/entered_amount.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace tamberlo {

double roundEnteredBaht(double baht) {
  if (!std::isfinite(baht)) return baht;
  // The shortest fixed text of a double has at most 309 digits before the
  // point and 1074 after it.
  char text[1100];
  const auto written = std::to_chars(text, text + sizeof text, std::fabs(baht), std::chars_format::fixed);
  std::string digits(text, written.ptr);
  size_t point = digits.find('.');
  if (point == std::string::npos || digits.size() - point <= 3) return baht;
  const bool up = digits[point + 3] >= '5';
  digits.resize(point + 3);
  digits.erase(point, 1);
  size_t at = digits.size();
  while (up && at > 0 && digits[at - 1] == '9') digits[--at] = '0';
  if (up && at == 0) {
    digits.insert(digits.begin(), '1');
    ++point;
  } else if (up) {
    ++digits[at - 1];
  }
  digits.insert(point, 1, '.');
  double rounded = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
  // A sign of its own for an amount that rounds to nothing: 0, never -0.
  return rounded == 0 ? 0.0 : std::copysign(rounded, baht);
}

}  // namespace tamberlo
