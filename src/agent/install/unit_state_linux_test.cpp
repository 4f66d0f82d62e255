/*
 * Feeds serviceStateWord a table of `systemctl show` outputs and compares the word it returns;
 * besides the unit states, the rows vary the order of the lines, their endings and which
 * properties are there.
 */
#include "agent/install/unit_state_linux.h"

#include <gtest/gtest.h>

namespace tarnview::agent {
namespace {

TEST(ServiceStateWord, MapsSystemdStatesToTheStatusWords) {
  struct Case {
    const char* show;
    const char* word;
  };
  // The row with "\r\n" needs the parser to drop the carriage return: kept, the value would be
  // "active\r" and the answer "state active\r" instead of "running".
  const Case cases[] = {
      {"LoadState=loaded\nActiveState=active\nSubState=running\n", "running"},
      {"ActiveState=reloading\nLoadState=loaded", "running"},
      {"LoadState=loaded\nActiveState=inactive\nSubState=dead", "stopped"},
      {"LoadState=loaded\nActiveState=failed\nSubState=failed", "stopped"},
      {"LoadState=loaded\nActiveState=activating\nSubState=auto-restart", "stopped"},
      {"LoadState=loaded\nActiveState=activating\nSubState=start", "starting"},
      {"LoadState=loaded\nActiveState=deactivating\nSubState=stop-sigterm", "stopping"},
      {"LoadState=not-found\nActiveState=inactive\nSubState=dead", "not installed"},
      {"LoadState=loaded\r\nActiveState=active\r\n", "running"},
      {"LoadState=loaded\nActiveState=something-new", "state something-new"},
      {"LoadState=loaded", "installed"},
      {"", "installed"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(serviceStateWord(c.show), c.word) << c.show;
  }
}

}  // namespace
}  // namespace tarnview::agent
