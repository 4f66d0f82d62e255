#include <gtest/gtest.h>

#include "platform/output/event_log.h"

namespace tarnview::platform {
namespace {

// Wine accepts the event and keeps nothing, so only the calls themselves are checked here.
TEST(EventLogWindows, AnErrorEventIsAcceptedUnderTheAgentsSource) {
  const base::Status reported = reportErrorEvent("tarnview test: a start that failed");
  EXPECT_TRUE(reported) << reported.error().text();
}

}  // namespace
}  // namespace tarnview::platform
