/*
 * Sends real signals to the test process itself to check that a live StopNotifications turns
 * SIGTERM into a set event, and that SIGTERM has its earlier handler again once the object is
 * gone.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/processes/stop_notifications.h"

namespace tarnview::platform {
namespace {

using namespace std::chrono_literals;

TEST(StopNotificationsLinux, FirstSignalSetsTheStopAndLaterOnesDoNotEndTheProcess) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  base::OneShotEvent stop;
  {
    const StopNotifications notifications(stop);
    EXPECT_FALSE(stop.waitFor(50ms));
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_TRUE(stop.waitFor(10s));
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    // A signal that still had its default action would end the test process within this pause.
    std::this_thread::sleep_for(100ms);
  }
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace tarnview::platform
