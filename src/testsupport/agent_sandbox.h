#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/files/path.h"
#include "platform/files/whole_file.h"
#include "rules/rule_store.h"
#include "testsupport/rules_signer.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::testsupport {

// An agent process that runs on until stopped (Linux). Killed if still running when the
// object goes.
class BackgroundRun {
 public:
  explicit BackgroundRun(int pid) : pid_(pid) {}
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  ~BackgroundRun();

  // False once the process has ended.
  bool running();
  // Sends the signal, then waits up to `timeout` for the process to end; its exit code.
  base::Result<int> stop(int signal, std::chrono::seconds timeout);

 private:
  int pid_;
  std::optional<int> exitCode_;
};

// Runs the built executable on a machine of the test's own making, so that nothing the real
// machine holds is read or changed: its state directory and machine policy are directories of
// the test, and on Linux so are /home and any path the test binds. Linux uses a private mount
// namespace (the tests run as root); Windows points ProgramData into the test's directory of
// the test's own Wine prefix. Built into the test binary only.
class AgentSandbox {
 public:
  AgentSandbox();

  // Where the agent keeps its state, as the test sees it.
  std::string stateDir() const;
  // Where the agent's machine policy file lives (Linux: /etc/tarnview), as the test sees it.
  std::string policyDir() const { return dir_.path("policy"); }
  // What the agent sees as /home (Linux). Holds the home of the agent's own user, "tester".
  std::string homeDir() const { return dir_.path("home"); }
  // What the agent sees as /root, root's home (Linux).
  std::string rootHomeDir() const { return dir_.path("root"); }
  // A scratch directory of the test's for fixtures.
  std::string scratch(const std::string& name) const { return dir_.path("scratch/" + name); }

  // Shows the file or directory `source` at the absolute path `target` of the agent's machine
  // (Linux only). A target that does not exist appears in a private copy of its parent.
  void bind(std::string source, std::string target) {
    binds_.emplace_back(std::move(source), std::move(target));
  }
  // Runs `program` in place of TARNVIEW_EXE, the args after it: an executable on the agent's
  // machine (such as an installed copy) and any arguments of its own (such as a wrapper that
  // changes the user and then runs TARNVIEW_EXE).
  void setProgram(std::vector<std::string> program) { program_ = std::move(program); }
  // Sets an environment variable of the agent's run only.
  void setEnv(std::string name, std::string value) {
    env_.emplace_back(std::move(name), std::move(value));
  }

  // Stores `packJson` with the test key's signature where the agent looks for its cached pack.
  void installPack(const std::string& packJson) const {
    writeOrThrow(platform::joinPath(stateDir(), std::string(platform::kRulesFileName)), packJson);
    writeOrThrow(platform::joinPath(stateDir(), std::string(platform::kRulesSignatureFileName)),
                 testsupport::testKeySigner().sign(packJson));
  }

  // Runs TARNVIEW_EXE (or the program set) with args; fails when the executable or the sandbox
  // is not available.
  base::Result<ProgramRun> run(const std::vector<std::string>& args) const;
  // Starts TARNVIEW_EXE with args and returns while it runs (Linux only); its standard output
  // and error go to the file `output`.
  base::Result<std::unique_ptr<BackgroundRun>> start(const std::vector<std::string>& args,
                                                     const std::string& output) const;

 private:
  static void writeOrThrow(const std::string& path, const std::string& text) {
    if (base::Status written = platform::writeFile(path, text, 0600); !written) {
      throw std::runtime_error(written.error().text());
    }
  }

  // The sandboxed command line that runs TARNVIEW_EXE with args.
  base::Result<std::vector<std::string>> command(const std::vector<std::string>& args) const;

  testsupport::TempDir dir_;
  std::vector<std::pair<std::string, std::string>> binds_;
  std::vector<std::pair<std::string, std::string>> env_;
  std::vector<std::string> program_;
};

}  // namespace tarnview::testsupport
