// The real executable installing, reporting and removing itself as a systemd service on a
// machine of the test's own: /opt, /var/lib, the unit directory and systemd's runtime directory
// are directories of the test, and a stand-in systemctl records what it is asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testsupport/file_contents.h"
#include "testsupport/file_tree.h"
#include "testsupport/named_process.h"
#include "testsupport/service_machine_linux.h"
#include "testsupport/source_tree.h"

namespace tarnview {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using testsupport::contentsOf;
using testsupport::ServiceMachine;

// Given to setProgram to run the agent from its installed place; checks on the file itself go
// through machine.installed().
constexpr const char* kInstalled = "/opt/tarnview/tarnview";

// A missing variable throws here, because building a std::string from a null pointer is undefined.
std::string agentExecutable() {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) throw std::runtime_error("TARNVIEW_EXE is not set; CTest sets it");
  return exe;
}

// Runs the status command and cuts out its service line. The search includes the newline before
// "service:", so text in the middle of a line does not match; without a match the result is empty
// and the caller's comparison fails.
std::string serviceLine(ServiceMachine& machine) {
  const testsupport::ProgramRun status = machine.run({"status"});
  EXPECT_EQ(status.exitCode, 0) << status.err;
  const std::size_t at = status.out.find("\nservice:");
  if (at == std::string::npos) return "";
  const std::size_t end = status.out.find('\n', at + 1);
  // With the newline at 10 and the next at 40 this takes 29 characters from 11, leaving out both
  // newlines. If no newline follows, end is npos and substr stops at the end of the text.
  return status.out.substr(at + 1, end - at - 1);
}

// The reload comes first so that systemd knows the new unit file before it is enabled. A restart
// also starts a stopped unit, so a first install and a reinstall expect the same calls.
constexpr const char* kStarted =
    "daemon-reload\nenable tarnview.service\nrestart tarnview.service\n";
// Stop and disable come while systemd still knows the unit; the reload comes last so that it drops
// the unit.
constexpr const char* kRemoved = "stop tarnview.service\ndisable tarnview.service\ndaemon-reload\n";

// One machine goes through the whole life of the service, so each step relies on the state the one
// before it left.
TEST(InstallEndToEnd, InstallsStartsReportsAndRemovesTheService) {
  ServiceMachine machine;
  EXPECT_EQ(serviceLine(machine), "service:        not installed");

  const testsupport::ProgramRun install =
      machine.run({"install", "--token", "T", "--server", "http://127.0.0.1:9", "--group", "G"});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  EXPECT_EQ(install.out,
            "wrote /var/lib/tarnview/config.json\nTarn View agent installed and started\n");
  const std::string config = contentsOf(machine.stateDir() + "/config.json");
  EXPECT_THAT(config, HasSubstr("\"server_url\": \"http://127.0.0.1:9\""));
  EXPECT_THAT(config, HasSubstr("\"group\": \"G\""));
  EXPECT_EQ(contentsOf(machine.installed()), contentsOf(agentExecutable()));
  // Root passes an X_OK check only when the file has some execute bit, so a copy without one fails
  // here even when the test runs as root.
  EXPECT_EQ(::access(machine.installed().c_str(), X_OK), 0);
  EXPECT_FALSE(fs::exists(machine.installed() + ".new"));
  EXPECT_EQ(contentsOf(machine.unitFile()),
            contentsOf(testsupport::sourcePath("packaging/linux/tarnview.service")));
  // The comparison is exact: a stricter mode left by the umask fails as much as an extra execute
  // bit.
  EXPECT_EQ(fs::status(machine.unitFile()).permissions(), fs::perms(0644));
  // The record was not cleared after the first status, so this also shows that status asks
  // systemctl nothing while no unit is installed.
  EXPECT_EQ(machine.calls(), kStarted);

  machine.clearCalls();
  EXPECT_EQ(serviceLine(machine), "service:        running");
  EXPECT_EQ(machine.calls(), "show -p LoadState,ActiveState,SubState tarnview.service\n");

  machine.clearCalls();
  const testsupport::ProgramRun uninstall = machine.run({"uninstall"});
  ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err;
  EXPECT_EQ(uninstall.out, "Tarn View agent removed\n");
  EXPECT_EQ(machine.calls(), kRemoved);
  EXPECT_FALSE(fs::exists(machine.unitFile()));
  // exists() on a path follows links and takes a dangling one for absent; symlink_status looks at
  // the entry itself, so a leftover link would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(machine.programDir())));
  // Without --purge the configuration outlives the uninstall.
  EXPECT_THAT(contentsOf(machine.stateDir() + "/config.json"), HasSubstr("\"group\": \"G\""));
  EXPECT_EQ(serviceLine(machine), "service:        not installed");
}

TEST(InstallEndToEnd, NoStartEnablesTheServiceStopped) {
  ServiceMachine machine;
  const testsupport::ProgramRun install = machine.run({"install", "--no-start"});
  ASSERT_EQ(install.exitCode, 0) << install.err;
  EXPECT_EQ(install.out, "Tarn View agent installed (not started)\n");
  // No token, server or group was given, so there is nothing to write to config.json.
  EXPECT_FALSE(fs::exists(machine.stateDir() + "/config.json"));
  // The explicit stop matters when an earlier service is running: --no-start then leaves it
  // stopped, though still enabled.
  EXPECT_EQ(machine.calls(), "daemon-reload\nenable tarnview.service\nstop tarnview.service\n");
  EXPECT_EQ(serviceLine(machine), "service:        stopped");
}

// The old agent runs from the installed file while a newer copy installs over it: writing the
// file in place would fail (a running program's file is busy); the rename replaces it whole.
TEST(InstallEndToEnd, ReinstallReplacesTheFileOfARunningAgent) {
  ServiceMachine machine;
  ASSERT_EQ(machine.run({"install"}).exitCode, 0);
  // Frees the name, so that the process started next runs from a different file at the installed
  // path.
  fs::remove(machine.installed());
  base::Result<testsupport::NamedProcess> old =
      testsupport::NamedProcess::start(machine.programDir(), "tarnview", {});
  ASSERT_TRUE(old) << old.error().text();
  const std::string oldBytes = contentsOf(machine.installed());
  // If both files had the same bytes, the comparison after the reinstall would pass with nothing
  // replaced.
  ASSERT_NE(oldBytes, contentsOf(agentExecutable()));

  machine.clearCalls();
  const testsupport::ProgramRun reinstall = machine.run({"install"});
  ASSERT_EQ(reinstall.exitCode, 0) << reinstall.err;
  EXPECT_EQ(reinstall.out, "Tarn View agent installed and started\n");
  EXPECT_EQ(contentsOf(machine.installed()), contentsOf(agentExecutable()));
  // Linux adds " (deleted)" to this link once the running program's file has lost its name. The
  // old process therefore still has its own file, and the installed path now leads to another one.
  EXPECT_THAT(fs::read_symlink("/proc/" + std::to_string(old->pid()) + "/exe").string(),
              EndsWith(" (deleted)"));
  EXPECT_EQ(machine.calls(), kStarted);
}

TEST(InstallEndToEnd, UninstallRemovesWhatIsThere) {
  struct Case {
    const char* name;
    bool installFirst;
    bool fromInstalledFile;
    bool purge;
  };
  // Each case gets a fresh machine. The expectations below are worked out from the flags:
  // config.json, for example, remains only in the last case, which installs and does not purge.
  const Case cases[] = {
      {"nothing installed", false, false, false},
      {"purge", true, false, true},
      {"from the installed file", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceMachine machine;
    if (c.installFirst) {
      // The group makes the install write config.json, without which the purge case would have
      // nothing to remove.
      ASSERT_EQ(machine.run({"install", "--group", "lab"}).exitCode, 0);
    }
    machine.clearCalls();
    if (c.fromInstalledFile) machine.setProgram({kInstalled});
    const testsupport::ProgramRun uninstall =
        machine.run(c.purge ? std::vector<std::string>{"uninstall", "--purge"}
                            : std::vector<std::string>{"uninstall"});

    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err;
    EXPECT_EQ(uninstall.out, "Tarn View agent removed\n");
    // With nothing installed, uninstall still succeeds but asks systemctl nothing.
    EXPECT_EQ(machine.calls(), c.installFirst ? kRemoved : "");
    EXPECT_FALSE(fs::exists(machine.unitFile()));
    // The program file stays only when the uninstall itself runs from it.
    EXPECT_EQ(fs::exists(machine.installed()), c.fromInstalledFile);
    EXPECT_EQ(fs::exists(machine.stateDir() + "/config.json"), c.installFirst && !c.purge);
    if (c.purge) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(machine.stateDir())));
    }
  }
}

// A link planted in the state directory goes; what it points to stays whole.
TEST(InstallEndToEnd, PurgeRemovesLinksNeverWhatTheyPointTo) {
  ServiceMachine machine;
  const std::string outside = machine.scratch("outside");
  testsupport::FileTree(outside).file("inner/keep.txt", "keep me");
  // The state directory is made by hand: purge has to clear it even when no service was ever
  // installed.
  fs::create_directories(machine.stateDir());
  fs::create_directory_symlink(outside, machine.stateDir() + "/logs");

  const testsupport::ProgramRun uninstall = machine.run({"uninstall", "--purge"});

  ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(machine.stateDir())));
  // A removal that went through the link would have deleted this file.
  EXPECT_EQ(contentsOf(outside + "/inner/keep.txt"), "keep me");
}

// What the Debian package installed is left to the package manager.
TEST(InstallEndToEnd, UninstallLeavesThePackagesAgentAlone) {
  ServiceMachine machine;
  fs::create_directories(machine.programDir());
  fs::copy_file(agentExecutable(), machine.installed());
  // The unit goes to the package's place, not to machine.unitFile() where install writes its own;
  // status finds it there too.
  fs::copy_file(testsupport::sourcePath("packaging/linux/tarnview.service"),
                machine.packagedUnitFile());
  EXPECT_EQ(serviceLine(machine), "service:        stopped");

  machine.clearCalls();
  const testsupport::ProgramRun uninstall = machine.run({"uninstall", "--purge"});
  // The refusal covers the whole command: even with --purge nothing is removed and systemctl is
  // not called.
  EXPECT_EQ(uninstall.exitCode, 1);
  EXPECT_THAT(uninstall.err,
              EndsWith(" uninstall: installed by the tarnview package: remove it with the "
                       "package manager\n"));
  EXPECT_TRUE(fs::exists(machine.installed()));
  EXPECT_TRUE(fs::exists(machine.packagedUnitFile()));
  EXPECT_EQ(machine.calls(), "");
}

TEST(InstallEndToEnd, AnOrdinaryUserChangesNothing) {
  ServiceMachine machine;
  // setpriv needs root to change the user, so the test itself has to run as root. Clearing the
  // groups keeps root's supplementary groups from granting the agent any access.
  machine.setProgram({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                      agentExecutable()});
  const testsupport::ProgramRun install = machine.run({"install", "--token", "T"});
  EXPECT_EQ(install.exitCode, 1);
  EXPECT_THAT(install.err, EndsWith(" install must run as root / an elevated administrator\n"));
  const testsupport::ProgramRun uninstall = machine.run({"uninstall", "--purge"});
  EXPECT_EQ(uninstall.exitCode, 1);
  EXPECT_THAT(uninstall.err, EndsWith(" uninstall: run as root (for example with sudo)\n"));
  EXPECT_EQ(serviceLine(machine), "service:        unknown (not elevated)");
  // The daemon's refusal reaches the terminal, not only a log file.
  const testsupport::ProgramRun run = machine.run({"run"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, EndsWith(" refusing to run: state directory could not be secured (not "
                                "elevated)\n"));

  // The refusals must come before the first write, so not even an empty directory may appear.
  EXPECT_FALSE(fs::exists(machine.stateDir()));
  EXPECT_FALSE(fs::exists(machine.programDir()));
  EXPECT_TRUE(fs::is_empty(machine.unitDir()));
  EXPECT_EQ(machine.calls(), "");
}

TEST(InstallEndToEnd, WithoutSystemdTheCommandsSaySo) {
  // The token is passed so that an install which wrote its configuration before looking for
  // systemd would leave a state directory behind and fail the checks below.
  ServiceMachine machine(/*systemdRunning=*/false);
  const testsupport::ProgramRun install = machine.run({"install", "--token", "T"});
  EXPECT_EQ(install.exitCode, 1);
  EXPECT_THAT(install.err, EndsWith(" install: systemd is not running on this machine\n"));
  const testsupport::ProgramRun uninstall = machine.run({"uninstall"});
  EXPECT_EQ(uninstall.exitCode, 1);
  EXPECT_THAT(uninstall.err, EndsWith(" uninstall: systemd is not running on this machine\n"));
  EXPECT_EQ(serviceLine(machine), "service:        unknown (no systemd)");

  EXPECT_FALSE(fs::exists(machine.stateDir()));
  EXPECT_FALSE(fs::exists(machine.programDir()));
  EXPECT_FALSE(fs::exists(machine.unitFile()));
  EXPECT_EQ(machine.calls(), "");
}

}  // namespace
}  // namespace tarnview
