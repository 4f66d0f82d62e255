/*
 * Checks, in whatever zone the machine uses, that the local fields and their offset lead back to
 * the instant they came from.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarnview::platform {
namespace {

TEST(LocalTime, FieldsAndOffsetDescribeTheSameInstant) {
  using std::chrono::system_clock;
  for (std::int64_t s : {std::int64_t{0}, std::int64_t{1709242200}, std::int64_t{1719792000}}) {
    const system_clock::time_point instant{std::chrono::seconds(s)};
    // The extra 999 ms must be dropped, not rounded up into the next second.
    const base::CivilTime local = localTime(instant + std::chrono::milliseconds(999));
    EXPECT_EQ(base::unixSeconds(local), s) << s;
    EXPECT_LE(std::abs(local.utcOffsetSeconds), 14 * 3600) << s;
  }
}

}  // namespace
}  // namespace tarnview::platform
