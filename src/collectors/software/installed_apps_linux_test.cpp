/*
 * Runs the inventory over two temporary homes and checks which user installs come out of it. The
 * same call also reads the launcher directories of the machine running the test, so userLines
 * narrows the result to the user scope before the comparison.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/software/installed_apps.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using ::testing::Contains;
using ::testing::Not;

std::vector<std::string> userLines(const std::vector<InstalledApp>& apps) {
  std::vector<std::string> lines;
  for (const InstalledApp& app : apps) {
    if (app.Scope == kUserScope) lines.push_back(app.DisplayName + "|" + app.Location);
  }
  return lines;
}

TEST(InstalledAppsLinux, ReadsEachHomesLaunchersAndFlatpakExportsAsUserInstalls) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.file("a/.local/share/applications/lmstudio.desktop",
            "[Desktop Entry]\nType=Application\nName=LM Studio\nPath=/home/a/LM-Studio\n");
  tree.file("a/.local/share/flatpak/exports/share/applications/ai.jan.Jan.desktop",
            "[Desktop Entry]\nType=Application\nName=Jan\n");
  tree.file("b/.local/share/applications/lmstudio.desktop",
            "[Desktop Entry]\nType=Application\nName=LM Studio\n");
  // Has a name but no Type, so the parser gives no application for it.
  tree.file("b/.local/share/applications/broken.desktop", "[Desktop Entry]\nName=Broken\n");

  // Home "a" comes first, so its LM Studio, the one with a path, is kept.
  const std::vector<InstalledApp> apps = InstalledApps({tree.path("a"), tree.path("b")});
  // A second user's install of the same application is listed once.
  EXPECT_EQ(userLines(apps), (std::vector<std::string>{"LM Studio|/home/a/LM-Studio", "Jan|"}));
  // Searches the whole result, machine entries included.
  EXPECT_THAT(apps, Not(Contains(::testing::Field(&InstalledApp::DisplayName, "Broken"))));
}

}  // namespace
}  // namespace tarnview::collectors
