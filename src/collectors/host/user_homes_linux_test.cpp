/*
 * Checks the choice of the agent's own home as a table of inputs, then that systemHomeLayout
 * applies it to the running process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "collectors/host/user_homes.h"
#include "platform/processes/env.h"

namespace tarnview::collectors {
namespace {

TEST(UserHomesLinux, RootsHomeWhenRunningAsRootElseTheOwnHome) {
  struct Case {
    bool root;
    std::optional<std::string> home;
    std::optional<std::string> offered;
  };
  // The last row shows that a root process gets "/root" even when its HOME names another
  // directory.
  const Case cases[] = {
      {false, "/home/alice", "/home/alice"}, {false, "/srv/agent", "/srv/agent"},
      {false, "/root", std::nullopt},        {false, "/", std::nullopt},
      {false, std::nullopt, std::nullopt},   {true, "/root", "/root"},
      {true, std::nullopt, "/root"},         {true, "/home/alice", "/root"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linuxOwnHome(c.root, c.home), c.offered) << c.root << c.home.value_or("(unset)");
  }
  const HomeLayout layout = systemHomeLayout();
  EXPECT_EQ(layout.profilesDir, "/home");
  EXPECT_FALSE(layout.ignoreCase);
  // Computed from the same inputs as the layout, so the test passes for root and for other users
  // alike.
  EXPECT_EQ(layout.ownHome, linuxOwnHome(::geteuid() == 0, platform::getEnv("HOME")));
}

}  // namespace
}  // namespace tarnview::collectors
