#include "core/format/settings_number.hpp"

#include <cmath>
#include <cstdio>

namespace tamberlo {

std::string formatSettingsNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char text[48];
  std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.2f", value);
  return text;
}

}  // namespace tamberlo
