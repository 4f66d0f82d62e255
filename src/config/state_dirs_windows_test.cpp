/*
 * Checks the state paths on Windows, first with made-up environments and then with the process's
 * own, which changes between rounds.
 */
#include <gtest/gtest.h>

#include "config/state_dirs.h"
#include "platform/processes/elevation.h"
#include "testsupport/env_of.h"
#include "testsupport/scoped_env.h"

namespace tarnview::config {
namespace {

using tarnview::testsupport::envOf;

TEST(StateDirsWindows, MachineAndUserDirectories) {
  // The backslash at the end of the base isn't doubled.
  EXPECT_EQ(programDataDir(envOf({{"ProgramData", "D:\\Data\\"}})), "D:\\Data\\Tarnview");
  EXPECT_EQ(programDataDir(envOf({})), "C:\\ProgramData\\Tarnview");
  // Forward slashes from the environment come out as backslashes.
  EXPECT_EQ(userStateDir(envOf({{"LOCALAPPDATA", "C:/Users/u/AppData/Local"}})),
            "C:\\Users\\u\\AppData\\Local\\Tarnview");
  EXPECT_EQ(userStateDir(envOf({})), "Tarnview");
}

TEST(StateDirsWindows, RecomputedFromTheEnvironmentOnEveryCall) {
  tarnview::testsupport::ScopedEnv env;
  for (const std::string base : {"C:\\one", "C:\\two"}) {
    env.set("ProgramData", base + "\\machine");
    env.set("LOCALAPPDATA", base + "\\user");
    const std::string expected =
        base + (platform::IsRoot() ? "\\machine\\Tarnview" : "\\user\\Tarnview");
    EXPECT_EQ(defaultStateDir(), expected);
    EXPECT_EQ(defaultLogDir(), expected + "\\logs");
    EXPECT_EQ(configFilePathsIn(defaultStateDir()),
              std::vector<std::string>{expected + "\\config.json"});
  }
}

}  // namespace
}  // namespace tarnview::config
