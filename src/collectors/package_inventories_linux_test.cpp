/*
 * Builds a home directory out of empty folders in a temporary directory and checks that the
 * package searches find Python, npm and Homebrew installations in it. Each search gets the home as
 * an argument, so the real home of the user is not needed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/package_inventories.h"
#include "testing/file_tree.h"
#include "testing/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::IsSupersetOf;

TEST(PackageLocationsLinux, SearchTheUsualPlacesOfAHome) {
  testing::TempDir temp;
  testing::FileTree tree(temp);
  tree.dir("h/.local/lib/python3.11/site-packages");
  tree.dir("h/proj/.venv/lib/python3.12/site-packages");
  tree.dir("h/miniconda3/envs/llm/lib/python3.10/site-packages");
  // The folder alone has to be enough: no package.json is written into it.
  tree.dir("h/.nvm/versions/node/v20.11.0/lib/node_modules/tarnview-test-package");
  const std::vector<std::string> homes = {tree.path("h")};

  // Further directories in the result are accepted; only these three must be among them.
  EXPECT_THAT(SitePackagesDirs(homes),
              IsSupersetOf({tree.path("h/.local/lib/python3.11/site-packages"),
                            tree.path("h/proj/.venv/lib/python3.12/site-packages"),
                            tree.path("h/miniconda3/envs/llm/lib/python3.10/site-packages")}));
  EXPECT_EQ(NpmGlobalPackages(homes, {"tarnview-test-package"}),
            std::vector<std::string>{tree.path("h/.nvm/versions/node/v20.11.0/lib/node_modules") +
                                     ": tarnview-test-package"});
}

TEST(BrewFormulasLinux, FoundInAHomesCellar) {
  testing::TempDir temp;
  testing::FileTree tree(temp);
  tree.dir("h/.linuxbrew/Cellar/tarnview-test-formula/1.0");
  // A plain file with the name of a formula does not count as installed; the second expectation
  // below relies on it.
  tree.file("h/.linuxbrew/Cellar/not-a-formula");
  EXPECT_EQ(BrewFormulaInstalled({tree.path("h")}, "tarnview-test-formula"),
            tree.path("h/.linuxbrew/Cellar/tarnview-test-formula"));
  EXPECT_EQ(BrewFormulaInstalled({tree.path("h")}, "not-a-formula"), std::nullopt);
  // A home that does not exist gives no value.
  EXPECT_EQ(BrewFormulaInstalled({tree.path("nobody")}, "tarnview-test-formula"), std::nullopt);
}

}  // namespace
}  // namespace tarnview::collectors
