#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "platform/local_time.h"

namespace tarnview::platform {
namespace {

// Sets TZ for one test and puts the previous value back afterwards.
class ZoneOverride {
 public:
  explicit ZoneOverride(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
  }
  ~ZoneOverride() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(LocalTimeLinux, FollowsTheZoneInTZ) {
  // 2024-02-29T21:30:00Z; POSIX TZ offsets count west, so "<+02>-2" is two hours east.
  const std::chrono::system_clock::time_point instant{std::chrono::seconds(1709242200)};
  {
    ZoneOverride zone("<+02>-2");
    EXPECT_EQ(localTime(instant), (base::CivilTime{2024, 2, 29, 23, 30, 0, 7200}));
  }
  {
    ZoneOverride zone("<-0930>9:30");
    EXPECT_EQ(localTime(instant), (base::CivilTime{2024, 2, 29, 12, 0, 0, -34200}));
  }
}

}  // namespace
}  // namespace tarnview::platform
