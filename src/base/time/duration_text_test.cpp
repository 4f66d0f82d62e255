/*
 * Runs formatDuration and roundDuration over tables of inputs and exact results, among them the
 * int64 limits, where negation or rounding could overflow.
 */
#include "base/time/duration_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tarnview::base {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using Limits = std::numeric_limits<std::int64_t>;

// Unit changes are tested from both sides, such as 999ns with 1µs and 999.999999ms with 1s.
TEST(DurationText, FormatsEachRange) {
  struct Case {
    nanoseconds in;
    const char* out;
  };
  // The last two rows differ in their final digit because the minimum's magnitude is one more than
  // the maximum.
  const Case cases[] = {
      {nanoseconds(0), "0s"},
      {nanoseconds(1), "1ns"},
      {nanoseconds(999), "999ns"},
      {microseconds(1), "1\u00B5s"},
      {microseconds(250), "250\u00B5s"},
      {nanoseconds(1'100), "1.1\u00B5s"},
      {microseconds(1'250), "1.25ms"},
      {milliseconds(850), "850ms"},
      {nanoseconds(999'999'999), "999.999999ms"},
      {seconds(1), "1s"},
      {nanoseconds(12'403'518'000), "12.403518s"},
      {minutes(2), "2m0s"},
      {milliseconds(62'345), "1m2.345s"},
      {minutes(8) + nanoseconds(1), "8m0.000000001s"},
      {hours(1), "1h0m0s"},
      {hours(5) + minutes(6) + milliseconds(7'001), "5h6m7.001s"},
      {milliseconds(-850), "-850ms"},
      {nanoseconds(-1), "-1ns"},
      {-minutes(2), "-2m0s"},
      {nanoseconds(Limits::max()), "2562047h47m16.854775807s"},
      {nanoseconds(Limits::min()), "-2562047h47m16.854775808s"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDuration(c.in), c.out) << c.in.count();
}

TEST(DurationText, RoundsHalvesAwayFromZeroAndSaturates) {
  struct Case {
    std::int64_t value, unit, out;
  };
  const std::int64_t minute = 60'000'000'000;
  const std::int64_t second = 1'000'000'000;
  // For 8e18 with unit 3e18 the remainder is 2e18, past half, so 1e18 is added to give 9e18. For
  // 9e18 with unit 5e18 the next multiple is 1e19, beyond int64, so the result is the maximum.
  const Case cases[] = {
      {0, second, 0},
      {minute, -11, minute},
      {minute, 0, minute},
      {2 * minute + 10 * second, minute, 2 * minute},
      {2 * minute + 30 * second, minute, 3 * minute},
      {-2 * minute - 10 * second, minute, -2 * minute},
      {-2 * minute - 30 * second, minute, -3 * minute},
      {1'499'999, 1'000'000, 1'000'000},
      {1'500'000, 1'000'000, 2'000'000},
      {8'000'000'000'000'000'000, 3'000'000'000'000'000'000, 9'000'000'000'000'000'000},
      {9'000'000'000'000'000'000, 5'000'000'000'000'000'000, Limits::max()},
      {-9'000'000'000'000'000'000, 5'000'000'000'000'000'000, Limits::min()},
      {Limits::min(), second, Limits::min()},
  };
  for (const Case& c : cases) {
    // The count and unit are streamed together, since the same value appears with different units.
    EXPECT_EQ(roundDuration(nanoseconds(c.value), nanoseconds(c.unit)).count(), c.out)
        << c.value << " to " << c.unit;
  }
}

}  // namespace
}  // namespace tarnview::base
