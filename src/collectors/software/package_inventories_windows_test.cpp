/*
 * Checks the Windows location patterns on a made-up user profile: Python installations and project
 * environments, the npm root under AppData, and the absence of any Homebrew search. Expected paths
 * are built through the same temporary tree that creates the directories.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/software/package_inventories.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::IsSupersetOf;

TEST(PackageLocationsWindows, SearchTheUsualPlacesOfAProfile) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("h/AppData/Local/Programs/Python/Python311/Lib/site-packages");
  tree.dir("h/proj/venv/Lib/site-packages");
  tree.dir("h/AppData/Roaming/npm/node_modules/tarnview-test-package");
  tree.dir("h/AppData/Roaming/npm/node_modules/@tarnview/sdk");
  const std::vector<std::string> homes = {tree.path("h")};

  // A superset, because patterns on drive C: can add Python installations of the machine.
  EXPECT_THAT(
      SitePackagesDirs(homes),
      IsSupersetOf({tree.path("h/AppData/Local/Programs/Python/Python311/Lib/site-packages"),
                    tree.path("h/proj/venv/Lib/site-packages")}));
  // The scoped name is reported with its "/" as given, although on disk it is two nested
  // directories.
  EXPECT_EQ(NpmGlobalPackages(homes, {"tarnview-test-package", "@tarnview/sdk"}),
            std::vector<std::string>{tree.path("h/AppData/Roaming/npm/node_modules") +
                                     ": tarnview-test-package, @tarnview/sdk"});
}

// The cellar exists in the profile, so the empty result comes from the empty pattern list.
TEST(BrewFormulasWindows, NoCellarIsSearched) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("h/.linuxbrew/Cellar/ollama");
  EXPECT_EQ(BrewFormulaInstalled({tree.path("h")}, "ollama"), std::nullopt);
}

}  // namespace
}  // namespace tarnview::collectors
