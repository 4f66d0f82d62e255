/*
 * Runs TARNVIEW_EXE with ProgramData pointing into the test's directory, so the agent's state
 * lands there. A sandbox with binds is refused before anything is launched.
 */
#include <cstdlib>
#include <filesystem>

#include "testsupport/agent_sandbox.h"
#include "testsupport/scoped_env.h"

namespace tarnview::testsupport {

AgentSandbox::AgentSandbox() {
  for (const char* dir : {"ProgramData/Tarnview", "policy", "home", "scratch"}) {
    std::filesystem::create_directories(dir_.dir() / dir);
  }
  setEnv("ProgramData", dir_.path("ProgramData"));
}

// Must name the directory the constructor makes; Windows accepts either separator.
std::string AgentSandbox::stateDir() const { return dir_.path("ProgramData\\Tarnview"); }

base::Result<ProgramRun> AgentSandbox::run(const std::vector<std::string>& args) const {
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) return base::fail("TARNVIEW_EXE is not set; CTest sets it");
  if (!binds_.empty()) return base::fail("binding paths needs Linux; the Wine prefix is fixed");
  testsupport::ScopedEnv env;
  // Set before the launch, so that the child can inherit them.
  for (const auto& [name, value] : env_) env.set(name, value);
  return runProgram(exe, args);
}

}  // namespace tarnview::testsupport
