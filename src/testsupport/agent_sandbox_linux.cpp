/*
 * Gives the agent a machine of its own inside a private mount namespace. The constructor makes the
 * test's directories and binds them over the agent's fixed paths; command() turns the binds and
 * the program into arguments for unshare and the mount script. run() waits for the program to
 * finish, while start() hands its process to a BackgroundRun, which polls and signals it. Binds,
 * variables and the program are read at launch, so they must be set before.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "testsupport/agent_sandbox.h"
#include "testsupport/scoped_env.h"

// start() passes this to posix_spawn, so the child sees the variables set just before.
extern char** environ;

namespace tarnview::testsupport {
namespace {

// Runs in the new mount namespace: $1 is a directory for private copies, then source and
// target pairs up to "--", then the command. A target that does not exist is made in a
// private copy (an overlay) of its parent, so the real parent is never written.
constexpr const char* kMountScript = R"sh(
set -e
copies=$1; shift
mount -t tmpfs tarnview-sandbox "$copies"
privateCopy() {
  [ -e "$copies/upper$1" ] && return 0
  mkdir -p "$copies/upper$1" "$copies/work$1"
  mount -t overlay overlay -o "lowerdir=$1,upperdir=$copies/upper$1,workdir=$copies/work$1" "$1"
}
while [ "$1" != "--" ]; do
  source=$1 target=$2; shift 2
  if [ ! -e "$target" ]; then
    privateCopy "$(dirname "$target")"
    if [ -d "$source" ]; then mkdir "$target"; else : > "$target"; fi
  fi
  mount --bind "$source" "$target"
done
shift
exec "$@"
)sh";

// A full path, because posix_spawn does not search PATH.
constexpr const char* kUnshare = "/usr/bin/unshare";

}  // namespace

AgentSandbox::AgentSandbox() {
  for (const char* dir : {"state", "policy", "home/tester", "root", "scratch", "copies"}) {
    std::filesystem::create_directories(dir_.dir() / dir);
  }
  std::filesystem::permissions(dir_.dir() / "state", std::filesystem::perms::owner_all);
  // These binds come first in the list and are mounted in order, so a path that a test binds later
  // beneath /home lands on the test's own directory.
  bind(stateDir(), "/var/lib/tarnview");
  bind(policyDir(), "/etc/tarnview");
  bind(homeDir(), "/home");
  bind(rootHomeDir(), "/root");
  setEnv("HOME", "/home/tester");
}

std::string AgentSandbox::stateDir() const { return dir_.path("state"); }

base::Result<std::vector<std::string>> AgentSandbox::command(
    const std::vector<std::string>& args) const {
  const char* exe = std::getenv("TARNVIEW_EXE");
  // A program set by the test replaces the executable, so the variable is needed only without one.
  if (exe == nullptr && program_.empty()) {
    return base::fail("TARNVIEW_EXE is not set; CTest sets it");
  }
  // After the script text, sh takes "sh" as $0 and the copies directory as $1; the bind pairs
  // follow. Private propagation keeps the mounts from reaching the rest of the machine.
  std::vector<std::string> command = {"--mount", "--propagation", "private", "/bin/sh",
                                      "-c",      kMountScript,    "sh",      dir_.path("copies")};
  for (const auto& [source, target] : binds_) {
    command.push_back(source);
    command.push_back(target);
  }
  command.push_back("--");
  if (program_.empty()) {
    command.push_back(exe);
  } else {
    command.insert(command.end(), program_.begin(), program_.end());
  }
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

base::Result<ProgramRun> AgentSandbox::run(const std::vector<std::string>& args) const {
  base::Result<std::vector<std::string>> command = this->command(args);
  if (!command) return std::unexpected(command.error());
  testsupport::ScopedEnv env;
  for (const auto& [name, value] : env_) env.set(name, value);
  base::Result<ProgramRun> result = runProgram(kUnshare, *command);
  // A failure of unshare itself becomes an error, so that a test does not take it for the agent's
  // exit code. Other non-zero exits are returned as results.
  if (result && result->exitCode != 0 && result->out.empty() &&
      result->err.starts_with("unshare:")) {
    return base::fail("no private mount namespace for the agent: " + result->err);
  }
  return result;
}

base::Result<std::unique_ptr<BackgroundRun>> AgentSandbox::start(
    const std::vector<std::string>& args, const std::string& output) const {
  base::Result<std::vector<std::string>> command = this->command(args);
  if (!command) return std::unexpected(command.error());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order added, so standard output is already the file when standard
  // error is joined to it. Both then share one write position and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(kUnshare)};
  // The pointers refer to the strings in `command`, which must stay unchanged until the spawn.
  for (const std::string& arg : *command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  testsupport::ScopedEnv env;
  for (const auto& [name, value] : env_) env.set(name, value);
  pid_t pid = 0;
  // unshare and the mount script exec in turn, so the process is the agent itself.
  const int spawned = posix_spawn(&pid, kUnshare, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (spawned != 0) return base::fail(std::string("spawn unshare: ") + std::strerror(spawned));
  return std::make_unique<BackgroundRun>(pid);
}

BackgroundRun::~BackgroundRun() {
  if (running()) (void)stop(SIGKILL, std::chrono::seconds(10));
}

// Collects the exit status without blocking. A process can be collected only once, so the code is
// kept and later calls answer from it.
bool BackgroundRun::running() {
  if (exitCode_) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Follows the shell's convention: an end by SIGKILL, signal 9, gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

// A process that has already ended gets no signal, and its recorded code is returned. After a
// timeout the process is left running, for another stop() or the destructor.
base::Result<int> BackgroundRun::stop(int signal, std::chrono::seconds timeout) {
  if (running()) ::kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return base::fail("agent still running " + std::to_string(timeout.count()) +
                        "s after signal " + std::to_string(signal));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return *exitCode_;
}

}  // namespace tarnview::testsupport
