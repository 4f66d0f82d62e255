/*
 * Runs Systemctl against small shell scripts in a temporary directory, so neither systemd nor root
 * is needed. A directory named "run" stands for the systemd runtime directory, and its presence is
 * what lets locate consider the candidates at all. The scripts append their arguments to one
 * shared "calls" file, which later shows what was run and in which order.
 */
#include "agent/install/systemctl_linux.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

// A systemctl that logs its arguments, prints "out" and exits with the code in "code".
std::string writeSystemctl(const testsupport::TempDir& dir, const std::string& name, int exitCode) {
  const std::string path = dir.path(name);
  const std::string script = "#!/bin/sh\necho \"$*\" >> '" + dir.path("calls") +
                             "'\necho out\nexit " + std::to_string(exitCode) + "\n";
  EXPECT_TRUE(platform::writeFile(path, script, 0755));
  return path;
}

TEST(Systemctl, LocatesTheFirstExecutableWhileSystemdRuns) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.dir() / "run");
  ASSERT_TRUE(platform::writeFile(dir.path("not-executable"), "#!/bin/sh\n", 0644));
  const std::string second = writeSystemctl(dir, "second", 0);
  // The first three must each be passed over for a different reason: no file, no execute
  // permission, and a directory, which has execute permission but is not a regular file. The
  // fourth and fifth both qualify, so the order decides.
  const std::string candidates[] = {dir.path("missing"), dir.path("not-executable"),
                                    dir.path("run"), second, writeSystemctl(dir, "third", 0)};
  // The views point into the strings of candidates, which must outlive every locate call below.
  const std::string_view views[] = {candidates[0], candidates[1], candidates[2], candidates[3],
                                    candidates[4]};

  base::Result<Systemctl> found = Systemctl::locate(views, dir.path("run"));
  ASSERT_TRUE(found) << found.error().text();
  EXPECT_EQ(found->path(), second);

  // The second round passes a regular file as the runtime directory: existing is not enough, it
  // has to be a directory.
  for (const std::string& runtimeDir : {dir.path("missing"), second}) {
    base::Result<Systemctl> absent = Systemctl::locate(views, runtimeDir);
    ASSERT_FALSE(absent) << runtimeDir;
    EXPECT_EQ(absent.error().text(), "systemd is not running on this machine");
  }
  // Only the three unusable candidates are offered, and the error is the same as without systemd.
  base::Result<Systemctl> none = Systemctl::locate(std::span(views, 3), dir.path("run"));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "systemd is not running on this machine");
}

TEST(Systemctl, CallsPassArgumentsAndNameTheCommandOnFailure) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.dir() / "run");
  const std::string working[] = {writeSystemctl(dir, "working", 0)};
  const std::string failing[] = {writeSystemctl(dir, "failing", 5)};
  const std::string_view workingView[] = {working[0]}, failingView[] = {failing[0]};

  base::Result<Systemctl> systemctl = Systemctl::locate(workingView, dir.path("run"));
  ASSERT_TRUE(systemctl);
  EXPECT_TRUE(systemctl->call({"enable", "tarnview.service"}));
  EXPECT_EQ(systemctl->query({"show", "-p", "ActiveState", "tarnview.service"}).value_or(""),
            "out");

  base::Result<Systemctl> broken = Systemctl::locate(failingView, dir.path("run"));
  ASSERT_TRUE(broken);
  base::Status failed = broken->call({"restart", "tarnview.service"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "systemctl restart tarnview.service: exit status 5");
  // The failing call is logged as well, since the script writes before it exits with 5. Nothing
  // precedes the enable line, so locate did not run the candidates it examined.
  EXPECT_EQ(platform::readFile(dir.path("calls")).value_or(""),
            "enable tarnview.service\nshow -p ActiveState tarnview.service\n"
            "restart tarnview.service\n");
}

}  // namespace
}  // namespace tarnview::agent
