#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamberlo {

// A calendar date without a zone.
struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  auto operator<=>(const CivilDate&) const = default;
};

// An instant with microsecond precision and a flag saying whether it reads
// as UTC or as the device's local time. Two values are equal only when both
// the instant and the flag are.
class DateTime {
 public:
  DateTime() = default;

  static DateTime fromMicrosecondsSinceEpoch(int64_t us, bool isUtc = false) { return DateTime(us, isUtc); }
  static DateTime fromMillisecondsSinceEpoch(int64_t ms, bool isUtc = false) { return DateTime(ms * 1000, isUtc); }
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int microsecond = 0);
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
  // The system's wall clock, local. Only a Clock calls this.
  static DateTime systemNow();

  // ISO-8601: a date alone, "T" or a space before the time, optional
  // fraction, optional "Z" or numeric offset (which gives a UTC value).
  static std::optional<DateTime> tryParse(std::string_view text);
  // As tryParse, throwing FormatError on bad text.
  static DateTime parse(std::string_view text);

  int64_t microsecondsSinceEpoch() const { return us_; }
  int64_t millisecondsSinceEpoch() const { return floorDiv(us_, 1000); }
  bool isUtc() const { return utc_; }

  DateTime toUtc() const { return DateTime(us_, true); }
  DateTime toLocal() const { return DateTime(us_, false); }
  DateTime add(std::chrono::microseconds d) const { return DateTime(us_ + d.count(), utc_); }
  DateTime subtract(std::chrono::microseconds d) const { return DateTime(us_ - d.count(), utc_); }
  std::chrono::microseconds difference(const DateTime& other) const {
    return std::chrono::microseconds(us_ - other.us_);
  }
  bool isBefore(const DateTime& o) const { return us_ < o.us_; }
  bool isAfter(const DateTime& o) const { return us_ > o.us_; }
  bool isAtSameMomentAs(const DateTime& o) const { return us_ == o.us_; }

  // Fields in this value's own zone (UTC or the device's local zone).
  int year() const { return fields().year; }
  int month() const { return fields().month; }
  int day() const { return fields().day; }
  int hour() const { return fields().hour; }
  int minute() const { return fields().minute; }
  int second() const { return fields().second; }
  int millisecond() const { return fields().millisecond; }
  int microsecond() const { return fields().microsecond; }
  // Offset of this value's zone from UTC at this instant.
  std::chrono::seconds timeZoneOffset() const;

  // "2026-03-05T10:15:00.000" (local) or "2026-03-05T03:15:00.000Z" (UTC);
  // microseconds are written only when they are not zero.
  std::string toIso8601String() const;

  bool operator==(const DateTime& o) const { return us_ == o.us_ && utc_ == o.utc_; }

  struct Fields {
    int year, month, day, hour, minute, second, millisecond, microsecond;
  };
  Fields fields() const;

  static int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

 private:
  DateTime(int64_t us, bool utc) : us_(us), utc_(utc) {}
  int64_t us_ = 0;
  bool utc_ = false;
};

// Days since 1970-01-01 of a civil date, and back.
int64_t daysFromCivil(int year, int month, int day);
CivilDate civilFromDays(int64_t days);

// The shop's day runs in fixed UTC+7.
inline constexpr std::chrono::seconds kShopUtcOffset{25200};
// The calendar date in shop time of an instant.
CivilDate shopDateOf(const DateTime& instant);
// The UTC instant at which a shop day starts.
DateTime shopDayStartUtc(const CivilDate& date);

}  // namespace tamberlo
