#include <cstdlib>
#include <filesystem>

#include "testsupport/agent_sandbox.h"
#include "testsupport/scoped_env.h"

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

constexpr const char* kUnshare = "/usr/bin/unshare";

}  // namespace

AgentSandbox::AgentSandbox() {
  for (const char* dir : {"state", "policy", "home/tester", "scratch", "copies"}) {
    std::filesystem::create_directories(dir_.dir() / dir);
  }
  std::filesystem::permissions(dir_.dir() / "state", std::filesystem::perms::owner_all);
  bind(stateDir(), "/var/lib/tarnview");
  bind(policyDir(), "/etc/tarnview");
  bind(homeDir(), "/home");
  setEnv("HOME", "/home/tester");
}

std::string AgentSandbox::stateDir() const { return dir_.path("state"); }

base::Result<ProgramRun> AgentSandbox::run(const std::vector<std::string>& args) const {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) return base::fail("TARNVIEW_EXE is not set; CTest sets it");
  std::vector<std::string> command = {"--mount", "--propagation", "private", "/bin/sh",
                                      "-c",      kMountScript,    "sh",      dir_.path("copies")};
  for (const auto& [source, target] : binds_) {
    command.push_back(source);
    command.push_back(target);
  }
  command.push_back("--");
  command.push_back(exe);
  command.insert(command.end(), args.begin(), args.end());

  testsupport::ScopedEnv env;
  for (const auto& [name, value] : env_) env.set(name, value);
  base::Result<ProgramRun> result = runProgram(kUnshare, command);
  if (result && result->exitCode != 0 && result->out.empty() &&
      result->err.starts_with("unshare:")) {
    return base::fail("no private mount namespace for the agent: " + result->err);
  }
  return result;
}

}  // namespace tarnview::testsupport
