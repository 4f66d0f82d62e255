#pragma once

#include <string>
#include <vector>

#include "testsupport/agent_sandbox.h"
#include "testsupport/run_program.h"

namespace tarnview::testsupport {

// The agent's machine for the Linux install tests: /opt, /var/lib, the systemd unit directory
// and systemd's runtime directory are directories of the test, and tests/fake_tool/systemctl.sh
// stands in for systemctl, recording what it is asked. Nothing of the agent is installed yet.
class ServiceMachine {
 public:
  // Without systemd running, /run/systemd/system is missing.
  explicit ServiceMachine(bool systemdRunning = true);
  // Ends the agent that the stand-in started, if one runs.
  ~ServiceMachine();
  ServiceMachine(const ServiceMachine&) = delete;
  ServiceMachine& operator=(const ServiceMachine&) = delete;

  // Runs the agent (or the program set) with args; throws when it cannot be run.
  ProgramRun run(const std::vector<std::string>& args);
  void setProgram(std::vector<std::string> program) { sandbox_.setProgram(std::move(program)); }
  // For the runs that follow; an empty value counts as unset for the agent.
  void setEnv(std::string name, std::string value) {
    sandbox_.setEnv(std::move(name), std::move(value));
  }
  // From now on the stand-in's restart really starts /opt/tarnview/tarnview run in the
  // background (output to agentOutput()), and its stop ends it.
  void runAgentOnStart();

  // Where the test sees what the agent sees under /opt, /var/lib and /etc/systemd/system.
  std::string installed() const { return sandbox_.scratch("opt/tarnview/tarnview"); }
  std::string programDir() const { return sandbox_.scratch("opt/tarnview"); }
  std::string stateDir() const { return sandbox_.scratch("var-lib/tarnview"); }
  std::string unitDir() const { return sandbox_.scratch("units"); }
  std::string unitFile() const { return sandbox_.scratch("units/tarnview.service"); }
  std::string packagedUnitFile() const { return sandbox_.scratch("lib-units/tarnview.service"); }
  // A directory of the test's for its own files, the same on the agent's machine.
  std::string scratch(const std::string& name) const { return sandbox_.scratch(name); }
  // The stand-in's calls, one line each.
  std::string calls() const;
  void clearCalls() const;
  std::string agentOutput() const;

 private:
  std::string systemctlDir(const std::string& name) const {
    return sandbox_.scratch("systemctl/" + name);
  }

  AgentSandbox sandbox_;
};

}  // namespace tarnview::testsupport
