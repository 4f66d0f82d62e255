/*
 * Checks the Linux location patterns end to end on a made-up home, and how the collectors treat
 * directories that cannot be read. The pattern lists also name fixed system directories outside
 * the temporary tree, so the tests use invented package names or superset matching to stay
 * independent of what the machine has installed. Paths given to the functions directly, without
 * the built-in lists, can be compared exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/software/desktop_entry.h"
#include "collectors/software/package_inventories.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::IsSupersetOf;

TEST(PackageLocationsLinux, SearchTheUsualPlacesOfAHome) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("h/.local/lib/python3.11/site-packages");
  tree.dir("h/proj/.venv/lib/python3.12/site-packages");
  tree.dir("h/miniconda3/envs/llm/lib/python3.10/site-packages");
  tree.dir("h/.nvm/versions/node/v20.11.0/lib/node_modules/tarnview-test-package");
  const std::vector<std::string> homes = {tree.path("h")};

  // A superset, because fixed patterns such as /usr/lib/python3/dist-packages can add directories
  // of the machine itself.
  EXPECT_THAT(SitePackagesDirs(homes),
              IsSupersetOf({tree.path("h/.local/lib/python3.11/site-packages"),
                            tree.path("h/proj/.venv/lib/python3.12/site-packages"),
                            tree.path("h/miniconda3/envs/llm/lib/python3.10/site-packages")}));
  // An exact comparison works here since no system root is expected to hold a package of this
  // invented name.
  EXPECT_EQ(NpmGlobalPackages(homes, {"tarnview-test-package"}),
            std::vector<std::string>{tree.path("h/.nvm/versions/node/v20.11.0/lib/node_modules") +
                                     ": tarnview-test-package"});
}

TEST(BrewFormulasLinux, FoundInAHomesCellar) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("h/.linuxbrew/Cellar/tarnview-test-formula/1.0");
  // A plain file of the right name in the cellar must not pass for a formula, which is a
  // directory.
  tree.file("h/.linuxbrew/Cellar/not-a-formula");
  EXPECT_EQ(BrewFormulaInstalled({tree.path("h")}, "tarnview-test-formula"),
            tree.path("h/.linuxbrew/Cellar/tarnview-test-formula"));
  EXPECT_EQ(BrewFormulaInstalled({tree.path("h")}, "not-a-formula"), std::nullopt);
  EXPECT_EQ(BrewFormulaInstalled({tree.path("nobody")}, "tarnview-test-formula"), std::nullopt);
}

// Permissions cannot stop the root user the tests run as, so a link to itself stands for a
// directory that cannot be read.
TEST(PackageLocationsLinux, UnreadableDirectoriesHoldNothing) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  // Resolving this link leads back to itself, so opening or testing it fails with an error for
  // every user, root included.
  ASSERT_TRUE(tree.link("loop", "loop"));
  tree.file("apps/ok.desktop", "[Desktop Entry]\nType=Application\nName=Ollama\n");
  ASSERT_TRUE(tree.link("apps/loop.desktop", "apps/loop.desktop"));

  EXPECT_TRUE(PyPackagesInstalled(tree.path("loop"), {"torch"}).empty());
  EXPECT_TRUE(npmPackagesUnder({tree.path("loop")}, {}, {"ollama"}).empty());
  // Covers the unreadable path itself and a wildcard that would have to list it.
  EXPECT_TRUE(existingDirectories({tree.path("loop"), tree.path("loop") + "/*"}, {}).empty());
  InstalledAppList apps;
  DesktopEntryBudget budget{10, 1 << 20};
  addDesktopEntries(tree.path("loop"), kUserScope, apps, budget);
  // The looping entry lies beside a good one, so finding exactly one app shows that a bad entry is
  // skipped without ending the scan.
  addDesktopEntries(tree.path("apps"), kUserScope, apps, budget);
  const std::vector<InstalledApp> found = apps.take();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].DisplayName, "Ollama");
}

}  // namespace
}  // namespace tarnview::collectors
