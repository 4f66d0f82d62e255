/*
 * Exercises the purge on real directories and on tmpfs mounts. The mount cases run in a private
 * mount namespace and need root, while the plain case runs as any user. Each mount lambda returns
 * 0 or a number of its own per step, so a failed expectation shows which step went wrong.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

#include "agent/install/state_purge.h"
#include "platform/files/whole_file.h"
#include "testsupport/mount_namespace_linux.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

namespace fs = std::filesystem;

TEST(PurgeStateDirectory, APlainDirectoryGoesWhole) {
  testsupport::TempDir temp;
  const std::string state = temp.path("tarnview");
  fs::create_directories(state + "/logs");
  ASSERT_TRUE(platform::writeFile(state + "/device.key", "secret", 0600));
  EXPECT_TRUE(purgeStateDirectory(state));
  // symlink_status does not follow links, so even a dangling link left at the path would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(state)));
  EXPECT_TRUE(purgeStateDirectory(state)) << "nothing there is no failure";
}

// A dedicated volume at the state directory is emptied and stays; a purge that leaves anything
// inside it names what is left.
TEST(PurgeStateDirectory, AVolumeOfItsOwnIsEmptiedAndLeftoversAreNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  testsupport::TempDir temp;
  const std::string state = temp.path("tarnview");
  fs::create_directories(state);
  const int emptied = testsupport::inPrivateMountNamespace([&state] {
    if (::mount("scratch", state.c_str(), "tmpfs", 0, nullptr) != 0) return 10;
    fs::create_directories(state + "/logs");
    if (!platform::writeFile(state + "/device.key", "secret", 0600)) return 11;
    if (!purgeStateDirectory(state)) return 12;
    return fs::is_empty(state) ? 0 : 13;
  });
  EXPECT_EQ(emptied, 0);

  // The state directory is a mount point here too, but its leftovers are checked before the mount
  // point exception, so the purge has to fail. The inner mount keeps "nested" from being removed,
  // and the message names that direct child, not the file within it.
  const int named = testsupport::inPrivateMountNamespace([&state] {
    if (::mount("scratch", state.c_str(), "tmpfs", 0, nullptr) != 0) return 10;
    fs::create_directories(state + "/nested");
    if (::mount("scratch", (state + "/nested").c_str(), "tmpfs", 0, nullptr) != 0) return 11;
    if (!platform::writeFile(state + "/nested/file", "x", 0600)) return 12;
    const base::Status purged = purgeStateDirectory(state);
    if (purged) return 13;
    return purged.error().text() == "purge " + state + ": nested could not be removed" ? 0 : 14;
  });
  EXPECT_EQ(named, 0);
}

}  // namespace
}  // namespace tarnview::agent
