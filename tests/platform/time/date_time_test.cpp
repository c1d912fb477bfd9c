/*
 * Checks how date-times are built, printed, parsed and converted between local time and UTC, and
 * how a shop's calendar day is derived from an instant. Local results depend on the process-wide
 * TZ setting, so the fixture pins a zone before each test, and two tests switch it midway or at
 * the start. Most checks compare against fixed text or UTC values worked out by hand.
 */
#include "platform/time/date_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

// Overwrites TZ for the whole process; tzset makes the C library reread it. Nothing restores the
// old value, so a test that switches zones relies on the next SetUp to pin Bangkok again.
void pinZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
}

// The device's zone is pinned so that local times read the same everywhere.
class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { pinZone("Asia/Bangkok"); }
};

TEST_F(DateTimeTest, IsoTextRoundTripsInBothForms) {
  struct Case {
    DateTime value;
    const char* text;
  };
  // The fraction has three digits, growing to six only when microseconds are non-zero; a trailing
  // Z marks UTC values.
  const Case cases[] = {
      {DateTime::local(2026, 3, 5, 10, 15, 0), "2026-03-05T10:15:00.000"},
      {DateTime::local(2026, 3, 5, 10, 15, 0, 123), "2026-03-05T10:15:00.123"},
      {DateTime::local(2026, 3, 5, 10, 15, 0, 123, 456), "2026-03-05T10:15:00.123456"},
      {DateTime::utc(2026, 3, 5, 3, 15, 0, 7), "2026-03-05T03:15:00.007Z"},
      {DateTime::utc(2026, 3, 5, 3, 15, 0, 0, 9), "2026-03-05T03:15:00.000009Z"},
      {DateTime::utc(1969, 12, 31, 23, 59, 59, 999), "1969-12-31T23:59:59.999Z"},
      {DateTime::local(2024, 2, 29, 23, 59, 59, 999, 999), "2024-02-29T23:59:59.999999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.toIso8601String(), c.text);
    EXPECT_EQ(DateTime::parse(c.text), c.value) << c.text;
  }
  // Local 10:15 in UTC+7 is the instant of 03:15 UTC.
  EXPECT_TRUE(DateTime::local(2026, 3, 5, 10, 15).isAtSameMomentAs(DateTime::utc(2026, 3, 5, 3, 15)));
  EXPECT_EQ(DateTime::local(2026, 3, 5, 10, 15).toUtc().toIso8601String(), "2026-03-05T03:15:00.000Z");
  // 20:00 UTC plus seven hours passes midnight, so the date moves on too.
  EXPECT_EQ(DateTime::utc(2026, 3, 5, 20, 0).toLocal().toIso8601String(), "2026-03-06T03:00:00.000");
}

TEST_F(DateTimeTest, ParsesEveryAcceptedForm) {
  const DateTime utc0315 = DateTime::utc(2026, 3, 5, 3, 15);
  struct Case {
    const char* text;
    DateTime expected;
  };
  // Text without a zone is read as local time, and an offset is subtracted to reach UTC: 21:45 at
  // -05:30 is 03:15 the next day. A seventh fraction digit is dropped, not rounded, so .1234567
  // keeps 456 microseconds.
  const Case cases[] = {
      {"2026-03-05", DateTime::local(2026, 3, 5)},
      {"2026-03-05T10:15", DateTime::local(2026, 3, 5, 10, 15)},
      {"2026-03-05 10:15:00", DateTime::local(2026, 3, 5, 10, 15)},
      {"2026-03-05T10:15:00.5", DateTime::local(2026, 3, 5, 10, 15, 0, 500)},
      {"2026-03-05T10:15:00.1234567", DateTime::local(2026, 3, 5, 10, 15, 0, 123, 456)},
      {"2026-03-05T03:15:00Z", utc0315},
      {"2026-03-05 03:15:00.000Z", utc0315},
      {"2026-03-05T10:15:00+07:00", utc0315},
      {"2026-03-05T10:15:00+0700", utc0315},
      {"2026-03-04T21:45:00-05:30", utc0315},
      {"20260305T101500", DateTime::local(2026, 3, 5, 10, 15)},
  };
  for (const Case& c : cases) {
    auto parsed = DateTime::tryParse(c.text);
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text << " read as " << parsed->toIso8601String();
  }
}

TEST_F(DateTimeTest, RefusesTextThatIsNotADate) {
  for (const char* bad : {"", "2026", "2026-3-5", "05/03/2026", "2026-13-01", "2026-03-05T", "2026-03-05T25:00",
                          "2026-03-05T10:15:00X", "2026-03-05T10:15:00.", "today", "2026-03-05T10:15:00+7"}) {
    // Both entry points must refuse the same text, one with an empty optional and the other by
    // throwing.
    EXPECT_EQ(DateTime::tryParse(bad), std::nullopt) << bad;
    EXPECT_THROW(DateTime::parse(bad), FormatError) << bad;
  }
}

TEST_F(DateTimeTest, ShopDayTurnsAtMidnightUtcPlusSeven) {
  // One microsecond before the turn: 16:59:59.999999 UTC is 23:59:59.999999 at UTC+7, still the
  // 4th.
  EXPECT_EQ(shopDateOf(DateTime::utc(2026, 3, 4, 16, 59, 59, 999, 999)), (CivilDate{2026, 3, 4}));
  EXPECT_EQ(shopDateOf(DateTime::utc(2026, 3, 4, 17, 0)), (CivilDate{2026, 3, 5}));
  EXPECT_EQ(shopDateOf(DateTime::utc(2025, 12, 31, 17, 0)), (CivilDate{2026, 1, 1}));
  EXPECT_EQ(shopDayStartUtc({2026, 3, 5}), DateTime::utc(2026, 3, 4, 17, 0));
  EXPECT_EQ(shopDayStartUtc({2026, 1, 1}), DateTime::utc(2025, 12, 31, 17, 0));

  // The shop's day does not follow the device's zone.
  pinZone("America/New_York");
  // 12:30 in New York is 17:30 UTC, which is 00:30 on the 5th at UTC+7.
  EXPECT_EQ(shopDateOf(DateTime::local(2026, 3, 4, 12, 30)), (CivilDate{2026, 3, 5}));
  EXPECT_EQ(shopDayStartUtc({2026, 3, 5}), DateTime::utc(2026, 3, 4, 17, 0));
}

TEST_F(DateTimeTest, LocalTimesFollowTheDevicesZoneRules) {
  pinZone("America/New_York");
  // Either side of the 2026 spring change (08 March, 02:00 local).
  EXPECT_EQ(DateTime::local(2026, 3, 7, 12, 0).toUtc(), DateTime::utc(2026, 3, 7, 17, 0));
  // Noon is now 16:00 UTC rather than 17:00, as the offset went from -5 to -4 hours.
  EXPECT_EQ(DateTime::local(2026, 3, 9, 12, 0).toUtc(), DateTime::utc(2026, 3, 9, 16, 0));
  EXPECT_EQ(DateTime::parse("2026-03-09T12:00:00").toIso8601String(), "2026-03-09T12:00:00.000");
}

}  // namespace
}  // namespace tamberlo
