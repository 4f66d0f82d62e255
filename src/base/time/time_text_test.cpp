/*
 * Compares formatTime's output with exact strings for fractions, offsets and years far from 1970,
 * and checks that isZero depends on the instant alone.
 */
#include "base/time/time_text.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Joins a day and a UTC time of day; offsetSeconds changes how the instant is shown, not the
// instant itself.
TimePoint at(sys_days day, nanoseconds timeOfDay, std::int32_t offsetSeconds = 0) {
  return TimePoint::fromUtc(day + timeOfDay, offsetSeconds);
}

TEST(TimeText, FormatsRfc3339WithTrimmedFraction) {
  struct Case {
    TimePoint in;
    const char* out;
  };
  const sys_days day = 2024y / March / 5;
  // The value is 12:07:09, so an offset of -05:30 shows 06:37:09.
  const nanoseconds noon = 12h + 7min + 9s;
  // Only trailing zeros of a fraction go: 250ms prints as .25, while 1ns keeps its eight leading
  // zeros.
  const Case cases[] = {
      {at(sys_days{}, 0ns), "1970-01-01T00:00:00Z"},
      {at(day, noon), "2024-03-05T12:07:09Z"},
      {at(day, noon + 250ms), "2024-03-05T12:07:09.25Z"},
      {at(day, noon + 123456789ns), "2024-03-05T12:07:09.123456789Z"},
      {at(day, noon + 1ns), "2024-03-05T12:07:09.000000001Z"},
      {at(day, noon, 2 * 3600), "2024-03-05T14:07:09+02:00"},
      {at(day, noon, -(5 * 3600 + 30 * 60)), "2024-03-05T06:37:09-05:30"},
      // The offset moves the date back across a leap day and forward across a year.
      {at(2024y / March / 1, 2h, -(5 * 3600 + 30 * 60)), "2024-02-29T20:30:00-05:30"},
      {at(2023y / December / 31, 23h, 14 * 3600), "2024-01-01T13:00:00+14:00"},
      // Less than a minute of offset shows as a numeric zero offset, not as UTC.
      {at(day, noon, -30), "2024-03-05T12:06:39+00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatTime(c.in), c.out);
}

// Year 0 is a leap year of 366 days, so one day before the zero time is 0000-12-31 and 367 days
// before it is the last day of year -1.
TEST(TimeText, FormatsDatesFarFromTheEpoch) {
  struct Case {
    TimePoint in;
    const char* out;
  };
  // Beyond the reach of a 64-bit nanosecond count, so built from whole seconds.
  const Case cases[] = {
      {TimePoint{}, "0001-01-01T00:00:00Z"},
      {TimePoint::fromUtc(sys_days{} - 1ns), "1969-12-31T23:59:59.999999999Z"},
      {TimePoint{sys_days{1900y / March / 1}}, "1900-03-01T00:00:00Z"},
      {TimePoint{sys_days{1600y / February / 29}}, "1600-02-29T00:00:00Z"},
      {TimePoint{kZeroTime - days(1)}, "0000-12-31T00:00:00Z"},
      {TimePoint{kZeroTime - days(367)}, "-0001-12-31T00:00:00Z"},
      {TimePoint{sys_days{year{9999} / December / 31} + 86'399s, 999'999'999},
       "9999-12-31T23:59:59.999999999Z"},
      {TimePoint{sys_days{year{10000} / January / 1}}, "10000-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatTime(c.in), c.out);
}

TEST(TimeText, ZeroTimeIsTheDefaultWhateverItsOffset) {
  EXPECT_TRUE(TimePoint{}.isZero());
  // The same instant as the zero time, shown one hour later, so the text changes but isZero does
  // not.
  const TimePoint shifted{kZeroTime, 0, 3600};
  EXPECT_TRUE(shifted.isZero());
  EXPECT_EQ(formatTime(shifted), "0001-01-01T01:00:00+01:00");
  // The Unix epoch is an ordinary instant here, since the unset value lies in year 1.
  EXPECT_FALSE(TimePoint::fromUtc(sys_days{}).isZero());
  // One nanosecond past the zero time already counts as set, so comparing the seconds alone would
  // not do.
  EXPECT_FALSE((TimePoint{kZeroTime, 1, 0}.isZero()));
}

}  // namespace
}  // namespace tarnview::base
