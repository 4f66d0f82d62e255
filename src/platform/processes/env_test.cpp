/*
 * Takes one variable through unset, empty, long and unset again, comparing getEnv with the listing
 * from environment, then checks the error for a malformed name. The first case changes the real
 * environment of the test process, so it starts and ends by unsetting its variable.
 */
#include "platform/processes/env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

TEST(Env, UnsetEmptyAndSetAreDistinct) {
  const std::string name = "TARNVIEW_ENV_TEST";
  ASSERT_TRUE(unsetEnv(name));
  EXPECT_EQ(getEnv(name), std::nullopt);
  // The "=" keeps a longer name with the same beginning from matching.
  EXPECT_THAT(environment(), Not(Contains(StartsWith(name + "="))));

  ASSERT_TRUE(setEnv(name, ""));
  EXPECT_EQ(getEnv(name), std::optional<std::string>(""));
  EXPECT_THAT(environment(), Contains(name + "="));

  // Longer than a first guess at the buffer size, and not ASCII.
  const std::string value = std::string(300, 'v') + " caf\xc3\xa9 \xf0\x9f\xa6\x99";
  // The value is 311 bytes in UTF-8 and 308 units in UTF-16, where the last character takes two.
  ASSERT_TRUE(setEnv(name, value));
  EXPECT_EQ(getEnv(name), value);
  EXPECT_THAT(environment(), Contains(name + "=" + value));

  ASSERT_TRUE(unsetEnv(name));
  EXPECT_EQ(getEnv(name), std::nullopt);
  // Unsetting a variable that is not set succeeds.
  EXPECT_TRUE(unsetEnv(name));
}

TEST(Env, InvalidNameIsAnErrorThatNamesIt) {
  // "=" separates name from value, so a name cannot contain it.
  const base::Status status = setEnv("BAD=NAME", "x");
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error().text(), StartsWith("setenv BAD=NAME: "));
}

}  // namespace
}  // namespace tarnview::platform
