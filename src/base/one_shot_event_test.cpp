/*
 * Checks that a wait ends by timeout while the event is unset, at once when it is already set, and
 * in every waiting thread after one set.
 */
#include "base/one_shot_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tarnview::base {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(OneShotEvent, WaitForTimesOutWhileUnset) {
  OneShotEvent event;
  const auto start = Clock::now();
  EXPECT_FALSE(event.waitFor(30ms));
  EXPECT_GE(Clock::now() - start, 30ms);
  EXPECT_FALSE(event.isSet());
  // A negative timeout counts as already passed and must not block.
  EXPECT_FALSE(event.waitFor(-1s));
}

TEST(OneShotEvent, WaitForReturnsAtOnceWhenAlreadySet) {
  OneShotEvent event;
  event.set();
  event.set();
  const auto start = Clock::now();
  EXPECT_TRUE(event.waitFor(1h));
  EXPECT_TRUE(event.waitFor(0s));
  event.wait();
  // The bound is loose for slow machines, yet far below the hour that a missed set would cost.
  EXPECT_LT(Clock::now() - start, 10s);
  EXPECT_TRUE(event.isSet());
}

TEST(OneShotEvent, OneSetReleasesEveryWaiter) {
  OneShotEvent event;
  std::atomic<int> released = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      event.wait();
      ++released;
    });
  }
  // Unbounded timeouts must neither overflow nor return before the event is set.
  for (auto timeout : {std::chrono::nanoseconds::max(), std::chrono::nanoseconds(1h)}) {
    waiters.emplace_back([&, timeout] {
      if (event.waitFor(timeout)) ++released;
    });
  }
  // Gives the waiters time to block, so that one returning early is likely to show in the count.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(released, 0);
  std::thread setter([&] { event.set(); });
  setter.join();
  event.set();
  for (std::thread& t : waiters) t.join();
  // Four plain waiters and two with timeouts.
  EXPECT_EQ(released, 6);
}

}  // namespace
}  // namespace tarnview::base
