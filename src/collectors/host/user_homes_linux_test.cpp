#include <gtest/gtest.h>

#include "collectors/host/user_homes.h"
#include "testsupport/scoped_env.h"

namespace tarnview::collectors {
namespace {

TEST(UserHomesLinux, OwnHomeUnlessRootsOrNone) {
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> offered;
  };
  const Case cases[] = {
      {"/home/alice", "/home/alice"}, {"/srv/agent", "/srv/agent"},
      {"/root", std::nullopt},        {"/", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    testsupport::ScopedEnv home("HOME", c.home);
    const HomeLayout layout = systemHomeLayout();
    EXPECT_EQ(layout.profilesDir, "/home");
    EXPECT_FALSE(layout.ignoreCase);
    EXPECT_EQ(layout.ownHome, c.offered) << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tarnview::collectors
