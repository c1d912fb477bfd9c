#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

enum class ReportPeriodUnit { day, month, year, range };

// "ม.ค." … "ธ.ค." for months 1 to 12.
std::string_view thaiMonthAbbreviation(int month);

// A range of whole shop days, both ends inclusive; without days it means all
// time. Immutable.
class ReportPeriod {
 public:
  // Fails with InvalidArgumentError when end lies before start.
  ReportPeriod(CivilDate start, CivilDate end, std::string preset = "custom");

  static ReportPeriod allTime();
  // The report screens' default: the current month up to today.
  static ReportPeriod forPreset(const Clock& clock);
  static ReportPeriod month(CivilDate date);
  static ReportPeriod year(CivilDate date);

  const std::optional<CivilDate>& start() const { return start_; }
  const std::optional<CivilDate>& end() const { return end_; }
  const std::string& preset() const { return preset_; }
  bool isAllTime() const { return !start_.has_value(); }

  bool contains(const DateTime& instant) const;
  ReportPeriodUnit unit() const;

  // "dd/MM/yyyy".
  static std::string dateLabel(const CivilDate& date);
  std::string label() const;
  std::string fileLabel() const;
  std::string selectionLabel() const;

  bool operator==(const ReportPeriod&) const = default;

 private:
  ReportPeriod() = default;

  std::optional<CivilDate> start_;
  std::optional<CivilDate> end_;
  std::string preset_ = "custom";
};

}  // namespace tamberlo
