/*
 * Builds a machine for install tests out of scratch directories bound over system paths, with a
 * script in the place of systemctl. Test and script talk through files in the scratch directory
 * "systemctl": the script is told of it by an environment variable, and the methods here read or
 * write files in it. On destruction, an agent whose process id is found there is ended, first
 * politely and then by force.
 */
#include "testsupport/service_machine_linux.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/files/whole_file.h"
#include "testsupport/file_contents.h"
#include "testsupport/source_tree.h"

namespace tarnview::testsupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the process has ended; one left unreaped by its new parent counts as ended.
bool ended(int pid) {
  const std::string stat = contentsOf("/proc/" + std::to_string(pid) + "/stat");
  // The name stands in parentheses and may itself contain some, so the last one counts: in "12 (a)
  // b) Z 1" the state starts two characters after it, at Z. Text without a parenthesis means that
  // the process is gone.
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd == std::string::npos || stat.substr(nameEnd + 2, 1) == "Z";
}

void endProcess(int pid) {
  ::kill(pid, SIGTERM);
  // Up to 20 seconds for an orderly end, looked at every 50 ms; waitpid is no help, as it works
  // only for the caller's own children.
  for (auto deadline = std::chrono::steady_clock::now() + 20s; !ended(pid);) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      return;
    }
    std::this_thread::sleep_for(50ms);
  }
}

}  // namespace

ServiceMachine::ServiceMachine(bool systemdRunning) {
  for (const char* dir : {"opt", "var-lib", "units", "lib-units", "run-systemd", "systemctl"}) {
    fs::create_directory(sandbox_.scratch(dir));
  }
  // create_directory makes a single level, so run-systemd has to exist by now.
  if (systemdRunning) fs::create_directory(sandbox_.scratch("run-systemd/system"));
  sandbox_.bind(sandbox_.scratch("opt"), "/opt");
  // Over the sandbox's own state directory binding, so that the state directory can be
  // created and removed like any other.
  sandbox_.bind(sandbox_.scratch("var-lib"), "/var/lib");
  sandbox_.bind(sandbox_.scratch("units"), "/etc/systemd/system");
  // Where the Debian package puts its unit.
  sandbox_.bind(sandbox_.scratch("lib-units"), "/lib/systemd/system");
  sandbox_.bind(sandbox_.scratch("run-systemd"), "/run/systemd");
  sandbox_.bind(sourcePath("tests/fake_tool/systemctl.sh"), "/usr/bin/systemctl");
  sandbox_.setEnv("FAKE_SYSTEMCTL_DIR", sandbox_.scratch("systemctl"));
}

ServiceMachine::~ServiceMachine() {
  // Runs before sandbox_ is destroyed, while its files can still be read. An empty text means
  // there is no agent to end.
  const std::string pid = contentsOf(systemctlDir("agent-pid"));
  if (!pid.empty()) endProcess(std::stoi(pid));
}

ProgramRun ServiceMachine::run(const std::vector<std::string>& args) {
  base::Result<ProgramRun> result = sandbox_.run(args);
  // Covers a program that could not be run; a non-zero exit code is returned to the test as usual.
  if (!result) throw std::runtime_error(result.error().text());
  return *result;
}

void ServiceMachine::runAgentOnStart() {
  if (!platform::writeFile(systemctlDir("runs-agent"), "", 0600)) {
    throw std::runtime_error("cannot write " + systemctlDir("runs-agent"));
  }
}

std::string ServiceMachine::calls() const { return contentsOf(systemctlDir("calls")); }
// Removing a file that does not exist is no error, so this may be called before the first call is
// recorded.
void ServiceMachine::clearCalls() const { fs::remove(systemctlDir("calls")); }
std::string ServiceMachine::agentOutput() const { return contentsOf(systemctlDir("agent-output")); }

}  // namespace tarnview::testsupport
