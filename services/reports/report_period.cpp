/*
 * Models a report's date range and derives from it the membership test, the unit it represents and
 * the texts shown for it. Ranges are built by the factories or the checking constructor, and an
 * all-time range has neither end set. The methods therefore ask isAllTime() before they
 * dereference an end. unit() classifies the range, and selectionLabel() picks its wording from
 * that.
 */
#include "services/reports/report_period.hpp"

#include <array>
#include <cstdio>

#include "core/shell_errors.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {
namespace {

constexpr std::array<std::string_view, 12> kThaiMonths = {"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.",
                                                          "ก.ค.", "ส.ค.", "ก.ย.", "ต.ค.",  "พ.ย.", "ธ.ค."};

std::string twoDigits(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

// The year comes first and month and day are padded, so 5 March 2024 gives 20240305 and file names
// sort by date.
std::string stamp(const CivilDate& d) { return std::to_string(d.year) + twoDigits(d.month) + twoDigits(d.day); }

bool isWholeMonth(const CivilDate& start, const CivilDate& end) {
  return start.day == 1 && end.year == start.year && end.month == start.month &&
         end.day == daysInMonth(start.year, start.month);
}

bool isWholeYear(const CivilDate& start, const CivilDate& end) {
  return start.month == 1 && start.day == 1 && end.year == start.year && end.month == 12 && end.day == 31;
}

}  // namespace

std::string_view thaiMonthAbbreviation(int month) {
  // An out-of-range month gives an empty view instead of reading past the array.
  if (month < 1 || month > 12) return {};
  return kThaiMonths[static_cast<size_t>(month - 1)];
}

ReportPeriod::ReportPeriod(CivilDate start, CivilDate end, std::string preset)
    : start_(start), end_(end), preset_(std::move(preset)) {
  // Equal dates pass, since a single day is a valid range.
  if (end < start) throw InvalidArgumentError("วันที่สิ้นสุดก่อนวันที่เริ่มต้น");
}

ReportPeriod ReportPeriod::allTime() { return ReportPeriod(); }

ReportPeriod ReportPeriod::forPreset(const Clock& clock) {
  const CivilDate today = reportShopDay(clock.now());
  // The end is today, not the last day of the month, yet the "month" preset still makes unit()
  // answer month.
  return ReportPeriod({today.year, today.month, 1}, today, "month");
}

ReportPeriod ReportPeriod::month(CivilDate date) {
  return ReportPeriod({date.year, date.month, 1}, {date.year, date.month, daysInMonth(date.year, date.month)}, "month");
}

ReportPeriod ReportPeriod::year(CivilDate date) { return ReportPeriod({date.year, 1, 1}, {date.year, 12, 31}, "year"); }

bool ReportPeriod::contains(const DateTime& instant) const {
  if (isAllTime()) return true;
  // The instant is reduced to its shop day first, so the time of day never matters and the whole
  // end day is included.
  const CivilDate day = reportShopDay(instant);
  return !(day < *start_) && !(*end_ < day);
}

ReportPeriodUnit ReportPeriod::unit() const {
  if (isAllTime()) return ReportPeriodUnit::range;
  // Presets are tested before dates, so a month that runs only up to today still counts as a
  // month. A custom range is judged by its dates: 1 January to 31 December is a year, 1 to 29
  // February 2024 a month.
  if (preset_ == "year") return ReportPeriodUnit::year;
  if (isWholeYear(*start_, *end_)) return ReportPeriodUnit::year;
  if (preset_ == "month" || preset_ == "lastMonth") return ReportPeriodUnit::month;
  if (isWholeMonth(*start_, *end_)) return ReportPeriodUnit::month;
  if (*start_ == *end_) return ReportPeriodUnit::day;
  return ReportPeriodUnit::range;
}

std::string ReportPeriod::dateLabel(const CivilDate& date) {
  // One buffer: a report writes this for every row.
  char label[48];
  // Three ints of any value, two slashes and the terminator take at most 36 characters, so the
  // returned length always lies within the buffer.
  const int length = std::snprintf(label, sizeof label, "%02d/%02d/%d", date.day, date.month, date.year);
  return std::string(label, static_cast<size_t>(length));
}

std::string ReportPeriod::label() const {
  if (isAllTime()) return "ทั้งหมด";
  if (*start_ == *end_) return dateLabel(*start_);
  return dateLabel(*start_) + " – " + dateLabel(*end_);
}

std::string ReportPeriod::fileLabel() const {
  if (isAllTime()) return "all";
  return stamp(*start_) + "-" + stamp(*end_);
}

std::string ReportPeriod::selectionLabel() const {
  switch (unit()) {
    case ReportPeriodUnit::month:
      // Dereferencing start_ is valid because unit() answers range for all time, which goes to the
      // default branch.
      return std::string(thaiMonthAbbreviation(start_->month)) + " " + std::to_string(start_->year);
    case ReportPeriodUnit::year:
      return "ปี " + std::to_string(start_->year);
    default:
      return label();
  }
}

}  // namespace tamberlo
