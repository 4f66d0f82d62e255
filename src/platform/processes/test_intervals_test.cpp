/*
 * Runs testShortenedInterval over a table of environment values against an interval of 60 seconds,
 * expecting a row's own result only where the build trusts the test key.
 */
#include "platform/processes/test_intervals.h"

#include <gtest/gtest.h>

#include "rules/rule_store.h"
#include "testsupport/scoped_env.h"

namespace tarnview::platform {
namespace {

using std::chrono::seconds;

constexpr const char* kVariable = "TARNVIEW_TEST_SOME_WAIT_SECONDS";

TEST(TestIntervals, OnlyAShorterWholeNumberOfSecondsShortensTheInterval) {
  struct Case {
    const char* value;  // nullptr: not set
    seconds expected;
  };
  // 59 and 60 mark the boundary: a value must be strictly below the interval to count. The last
  // value overflows long long, and "5.5" fails because parsing stops at the point.
  const Case cases[] = {
      {nullptr, seconds(60)}, {"5", seconds(5)},    {"59", seconds(59)},
      {"60", seconds(60)},    {"600", seconds(60)}, {"0", seconds(60)},
      {"-5", seconds(60)},    {"", seconds(60)},    {"5s", seconds(60)},
      {" 5", seconds(60)},    {"5.5", seconds(60)}, {"99999999999999999999", seconds(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "<unset>" : c.value);
    testsupport::ScopedEnv env;
    if (c.value == nullptr) {
      env.unset(kVariable);
    } else {
      env.set(kVariable, c.value);
    }
    // A build to ship never reads the variable.
    EXPECT_EQ(testShortenedInterval(kVariable, seconds(60)),
              rules::trustsTestKey() ? c.expected : seconds(60));
  }
}

}  // namespace
}  // namespace tarnview::platform
