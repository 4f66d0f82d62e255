#include "base/time/civil_time.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::system_clock;

struct CivilCase {
  std::int64_t unixMillis;
  int offset;
  CivilTime want;
};

TEST(CivilTime, FieldsInZone) {
  const CivilCase cases[] = {
      {0, 0, {1970, 1, 1, 0, 0, 0, 0}},
      // Before 1970 a fraction must round down, not towards zero.
      {-500, 0, {1969, 12, 31, 23, 59, 59, 0}},
      {946684799'999, 0, {1999, 12, 31, 23, 59, 59, 0}},
      // 21:30Z on a leap day is 23:30 two hours east.
      {1709242200'000, 7200, {2024, 2, 29, 23, 30, 0, 7200}},
      // 15:30Z is already the next day nine hours east.
      {1709220600'000, 9 * 3600, {2024, 3, 1, 0, 30, 0, 9 * 3600}},
      // 02:00Z is still the previous day five hours west.
      {1709258400'000, -5 * 3600, {2024, 2, 29, 21, 0, 0, -5 * 3600}},
  };
  for (const CivilCase& c : cases) {
    const system_clock::time_point instant{milliseconds(c.unixMillis)};
    EXPECT_EQ(civilTime(instant, c.offset), c.want) << c.unixMillis << " " << c.offset;
  }
}

TEST(CivilTime, UnixSecondsInvertsFields) {
  for (std::int64_t s : {std::int64_t{-86401}, std::int64_t{0}, std::int64_t{1709242200}}) {
    for (int offset : {0, 5 * 3600 + 1800, -8 * 3600}) {
      const CivilTime fields = civilTime(system_clock::time_point{seconds(s)}, offset);
      EXPECT_EQ(unixSeconds(fields), s) << s << " " << offset;
    }
  }
}

}  // namespace
}  // namespace tarnview::base
