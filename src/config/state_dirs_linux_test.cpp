/*
 * Checks the state paths on Linux, first with made-up environments and then with the process's
 * own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "config/state_dirs.h"
#include "testsupport/env_of.h"
#include "testsupport/scoped_env.h"

namespace tarnview::config {
namespace {

using tarnview::testsupport::envOf;

TEST(StateDirsLinux, MachineAndUserDirectories) {
  EXPECT_EQ(programDataDir(envOf({})), "/var/lib/tarnview");
  struct Case {
    std::map<std::string, std::string> env;
    std::string dir;
  };
  // The trailing slash in the first case isn't doubled, the relative "state" in the second is
  // passed over in favor of HOME, and with neither variable the path comes out relative.
  const Case cases[] = {
      {{{"XDG_STATE_HOME", "/home/u/state/"}, {"HOME", "/home/u"}}, "/home/u/state/tarnview"},
      {{{"XDG_STATE_HOME", "state"}, {"HOME", "/home/u"}}, "/home/u/.local/state/tarnview"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/state/tarnview"},
      {{}, ".local/state/tarnview"},
  };
  for (const Case& c : cases) EXPECT_EQ(userStateDir(envOf(c.env)), c.dir) << c.dir;
}

TEST(StateDirsLinux, RecomputedFromTheEnvironmentOnEveryCall) {
  tarnview::testsupport::ScopedEnv env;
  for (const std::string home : {"/tmp/tarnview-a", "/tmp/tarnview-b"}) {
    env.set("XDG_STATE_HOME", home);
    // Root gets the fixed directory in both rounds, so only a run as another user shows that the
    // changed XDG_STATE_HOME is picked up.
    const std::string expected = ::geteuid() == 0 ? "/var/lib/tarnview" : home + "/tarnview";
    EXPECT_EQ(defaultStateDir(), expected);
    EXPECT_EQ(defaultLogDir(), expected + "/logs");
    EXPECT_EQ(configFilePathsIn(defaultStateDir()),
              std::vector<std::string>{expected + "/config.json"});
  }
}

}  // namespace
}  // namespace tarnview::config
