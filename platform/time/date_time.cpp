/*
 * Converts between calendar fields, ISO-8601 text and instants counted in microseconds since 1970
 * UTC. Every conversion meets in a day count: civilToUs builds an instant through daysFromCivil,
 * and fields takes one apart through civilFromDays. Local values hold the same UTC count as UTC
 * ones, and the device's offset is applied only when fields are read or given. The shop functions
 * at the end use their own fixed offset and never the device's zone.
 */
#include "platform/time/date_time.hpp"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

constexpr int64_t kUsPerSecond = 1000000;
constexpr int64_t kUsPerDay = 86400 * kUsPerSecond;

// Offset of the device's zone at a UTC instant, from the system's zone data.
int64_t localOffsetSeconds(int64_t utcSeconds) {
  time_t t = static_cast<time_t>(utcSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

int64_t civilToUs(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
  // Months outside 1..12 roll into the year, as calendar arithmetic expects.
  int64_t m0 = static_cast<int64_t>(mo) - 1;
  // Month 14 gives m0 = 13, so one year is added and mm is 2; month 0 gives m0 = -1, which is
  // December of the year before.
  int64_t yy = y + DateTime::floorDiv(m0, 12);
  int mm = static_cast<int>(m0 - DateTime::floorDiv(m0, 12) * 12) + 1;
  // The day is added to the first of the month, so one past the month's end runs on: 31 February
  // 2026 becomes 3 March.
  int64_t days = daysFromCivil(static_cast<int>(yy), mm, 1) + (d - 1);
  return days * kUsPerDay + ((h * 60LL + mi) * 60LL + s) * kUsPerSecond + ms * 1000LL + us;
}

// Local wall time to a UTC instant: try the offset at the guess, then again
// at the corrected instant (handles zones with DST).
int64_t localWallToUtcUs(int64_t wallUs) {
  int64_t secs = DateTime::floorDiv(wallUs, kUsPerSecond);
  int64_t off = localOffsetSeconds(secs);
  // At UTC+7 a wall time of 10:15 is first looked up as if it were 10:15 UTC. The second lookup,
  // at 03:15 UTC, gives the offset that counts.
  int64_t off2 = localOffsetSeconds(secs - off);
  return wallUs - off2 * kUsPerSecond;
}

std::string pad(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
  return buf;
}

// Years outside four digits get a sign and at least six digits: 12026 is written +012026 and -5 is
// written -000005. tryParse reads both lengths.
std::string yearText(int y) {
  if (y >= 0 && y <= 9999) return pad(y, 4);
  std::string sign = y < 0 ? "-" : "+";
  return sign + pad(y < 0 ? -static_cast<int64_t>(y) : y, 6);
}

struct Reader {
  std::string_view s;
  size_t i = 0;
  bool atEnd() const { return i >= s.size(); }
  char peek() const { return atEnd() ? '\0' : s[i]; }
  // Takes all n digits or nothing: on failure neither `out` nor the position changes. tryParse
  // relies on this for the parts of a time that may be absent.
  bool digits(size_t n, int& out) {
    if (i + n > s.size()) return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
      char c = s[i + k];
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      v = v * 10 + (c - '0');
    }
    out = v;
    i += n;
    return true;
  }
  bool accept(char c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
};

}  // namespace

// Counts years from March, so that a leap day falls at the end of its year, in eras of 400 years
// or 146097 days. For 1970-01-01 the year becomes 1969, era 4, year 369 of the era and day 306 of
// the year; that makes 719468 days, and subtracting the same number gives 0.
int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Undoes daysFromCivil step by step: day 0 becomes 719468, then era 4, year 369, day 306, and so 1
// January 1970. The shift by 146096 makes the division round down for days before the first era.
CivilDate civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The leap days are taken out before dividing by 365. Day 1460, the last of the first four
  // years, would otherwise count as year 4 and not 3.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return CivilDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

DateTime DateTime::utc(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
  return DateTime(civilToUs(y, mo, d, h, mi, s, ms, us), true);
}

DateTime DateTime::local(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
  return DateTime(localWallToUtcUs(civilToUs(y, mo, d, h, mi, s, ms, us)), false);
}

DateTime DateTime::systemNow() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // The system clock may tick finer than a microsecond; the cast drops the rest.
  return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), false);
}

DateTime::Fields DateTime::fields() const {
  int64_t wall = us_;
  // The offset is looked up at this very instant, so a summer and a winter value can differ in it.
  if (!utc_) wall += localOffsetSeconds(floorDiv(us_, kUsPerSecond)) * kUsPerSecond;
  // Rounding down keeps `rest` at zero or above before 1970: -1 microsecond is day -1 at
  // 23:59:59.999999.
  int64_t days = floorDiv(wall, kUsPerDay);
  int64_t rest = wall - days * kUsPerDay;
  CivilDate date = civilFromDays(days);
  Fields f{};
  f.year = date.year;
  f.month = date.month;
  f.day = date.day;
  f.hour = static_cast<int>(rest / (3600 * kUsPerSecond));
  f.minute = static_cast<int>(rest / (60 * kUsPerSecond) % 60);
  f.second = static_cast<int>(rest / kUsPerSecond % 60);
  f.millisecond = static_cast<int>(rest / 1000 % 1000);
  f.microsecond = static_cast<int>(rest % 1000);
  return f;
}

std::chrono::seconds DateTime::timeZoneOffset() const {
  if (utc_) return std::chrono::seconds(0);
  return std::chrono::seconds(localOffsetSeconds(floorDiv(us_, kUsPerSecond)));
}

std::string DateTime::toIso8601String() const {
  Fields f = fields();
  std::string out = yearText(f.year) + "-" + pad(f.month, 2) + "-" + pad(f.day, 2) + "T" + pad(f.hour, 2) + ":" +
                    pad(f.minute, 2) + ":" + pad(f.second, 2) + "." + pad(f.millisecond, 3);
  // The microseconds follow the milliseconds directly as digits four to six: 5 ms and 20 us read
  // .005020.
  if (f.microsecond != 0) out += pad(f.microsecond, 3);
  // A local value carries no offset in its text, so reading it back uses the zone of the device
  // that reads it.
  if (utc_) out += "Z";
  return out;
}

std::optional<DateTime> DateTime::tryParse(std::string_view text) {
  Reader r{text};
  int sign = 1;
  if (r.accept('-'))
    sign = -1;
  else
    r.accept('+');
  int year = 0, month = 0, day = 0;
  size_t yearStart = r.i;
  while (!r.atEnd() && std::isdigit(static_cast<unsigned char>(r.peek()))) ++r.i;
  // The length of the first run of digits picks the form: 4 or 6 digits are a year alone, 8 are
  // year, month and day run together, as in 20260305. The position then goes back to read them.
  size_t yearLen = r.i - yearStart;
  r.i = yearStart;
  bool dashed = false;
  if (yearLen == 4 || yearLen == 6) {
    if (!r.digits(yearLen, year)) return std::nullopt;
    dashed = r.accept('-');
  } else if (yearLen == 8) {
    if (!r.digits(4, year)) return std::nullopt;
  } else {
    return std::nullopt;
  }
  year *= sign;
  if (!r.digits(2, month)) return std::nullopt;
  if (dashed && !r.accept('-')) return std::nullopt;
  if (!r.digits(2, day)) return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  int64_t fractionUs = 0;
  bool hasZone = false;
  int64_t offsetSeconds = 0;
  if (r.accept('T') || r.accept('t') || r.accept(' ')) {
    if (!r.digits(2, hour)) return std::nullopt;
    bool colon = r.accept(':');
    // Minutes and seconds may be left out, so T10 is a whole time, but a colon after the hour must
    // be followed by minutes.
    if (r.digits(2, minute)) {
      if (colon) r.accept(':');
      if (r.digits(2, second)) {
        if (r.accept('.') || r.accept(',')) {
          int64_t scale = 100000;
          size_t n = 0;
          while (!r.atEnd() && std::isdigit(static_cast<unsigned char>(r.peek()))) {
            // The first digit counts 100000 microseconds, so .5 gives 500000. After six digits the
            // scale is 0, and further ones are read but add nothing: .1234567 gives 123456.
            if (scale > 0) fractionUs += (r.peek() - '0') * scale;
            scale /= 10;
            ++r.i;
            ++n;
          }
          if (n == 0) return std::nullopt;
        }
      }
    } else if (colon) {
      return std::nullopt;
    }
    while (r.accept(' ')) {
    }
    if (r.accept('Z') || r.accept('z')) {
      hasZone = true;
    } else if (r.peek() == '+' || r.peek() == '-') {
      int offSign = r.peek() == '-' ? -1 : 1;
      ++r.i;
      int oh = 0, om = 0;
      if (!r.digits(2, oh)) return std::nullopt;
      r.accept(':');
      // The offset's minutes are optional: +07, +0700 and +07:00 all give 25200 seconds.
      r.digits(2, om);
      hasZone = true;
      offsetSeconds = offSign * (oh * 3600 + om * 60);
    }
  }
  if (!r.atEnd()) return std::nullopt;
  // These limits look at each field alone, and civilToUs carries over what they let through: hour
  // 24 is midnight of the next day.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  int64_t wall = civilToUs(year, month, day, hour, minute, second, 0, 0) + fractionUs;
  // An offset says how far the wall time is ahead of UTC, so it is subtracted: 10:15+07:00 is
  // 03:15 UTC. The offset itself is not kept.
  if (hasZone) return DateTime(wall - offsetSeconds * kUsPerSecond, true);
  return DateTime(localWallToUtcUs(wall), false);
}

DateTime DateTime::parse(std::string_view text) {
  auto parsed = tryParse(text);
  if (!parsed) throw FormatError("Invalid date format " + std::string(text));
  return *parsed;
}

// Uses the instant alone, not its UTC flag: 17:00 UTC on 4 March is already 5 March in the shop.
CivilDate shopDateOf(const DateTime& instant) {
  int64_t wall = instant.microsecondsSinceEpoch() + kShopUtcOffset.count() * kUsPerSecond;
  return civilFromDays(DateTime::floorDiv(wall, kUsPerDay));
}

// The other way round from shopDateOf: 5 March starts at 17:00 UTC on 4 March. The end of a shop
// day is the start of the next.
DateTime shopDayStartUtc(const CivilDate& date) {
  int64_t days = daysFromCivil(date.year, date.month, date.day);
  return DateTime::fromMicrosecondsSinceEpoch(days * kUsPerDay - kShopUtcOffset.count() * kUsPerSecond, true);
}

}  // namespace tamberlo
