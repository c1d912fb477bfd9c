/*
 * Turns typed baht into satang, splits a government amount in whole satang and words the result; a
 * double appears only when an amount is formatted.
 */
#include "features/till/tools/thai_help_split.hpp"

#include <regex>
#include <stdexcept>

#include "core/format/display_money.hpp"

namespace tamberlo {

std::optional<int64_t> parseSplitAmount(const std::string& text) {
  static const std::regex pattern(R"(^([0-9]{1,9})(\.([0-9]{0,2}))?$)");
  std::smatch match;
  if (!std::regex_match(text, match, pattern)) return std::nullopt;
  // The fraction is padded to two digits: "12.5" gives "50" and so 1250, while "12" and "12." give
  // "00" and so 1200.
  std::string fraction = match[3].str();
  fraction.resize(2, '0');
  return std::stoll(match[1].str()) * 100 + std::stoll(fraction);
}

ThaiHelpSplit calculateFromGovernment(int64_t satang) {
  if (satang < 0) throw std::invalid_argument("satang must not be negative: " + std::to_string(satang));
  // Adding 1 before the division rounds to the nearest: 100 gives 201 / 3 = 67, and 200 gives 401
  // / 3 = 133.
  const int64_t customer = (2 * satang + 1) / 3;
  return {.customer = customer, .government = satang, .total = satang + customer};
}

std::string formatThaiHelpBaht(int64_t satang) { return formatDisplayMoney(static_cast<double>(satang) / 100); }

std::string thaiHelpDisplayMessage(int64_t governmentSatang) {
  const ThaiHelpSplit split = calculateFromGovernment(governmentSatang);
  return "ไทยช่วยไทย 60:40\nส่วนรัฐ 60%: " + formatThaiHelpBaht(split.government) +
         " บาท\nลูกค้าจ่าย 40%: " + formatThaiHelpBaht(split.customer) +
         " บาท\nยอดรวมที่ใช้ได้: " + formatThaiHelpBaht(split.total) + " บาท";
}

}  // namespace tamberlo
