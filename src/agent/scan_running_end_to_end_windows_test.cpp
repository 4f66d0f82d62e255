// The real executable finding what runs on a Windows machine through the system's own
// interfaces, with no PowerShell, tasklist or netstat standing in: a model server of the test's
// own on its default port, and a process holding a library named llama.dll. Images and GPU memory
// still come from the Docker client and nvidia-smi, which answer from fixtures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "collectors/powershell.h"
#include "platform/files/system32.h"
#include "platform/windows/utf16_windows.h"
#include "rules/embedded_pack_text.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/builtin_rule_pack.h"
#include "testsupport/fake_tool.h"
#include "testsupport/killable_child.h"
#include "testsupport/scan_document.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"

namespace tarnview {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

// A program built beside the tests, copied into `dir` under `name` and started with `arguments`;
// returns once it has printed `ready`.
testsupport::KillableChild startAs(const testsupport::TempDir& dir, const std::string& program,
                                   const std::string& name,
                                   const std::vector<std::string>& arguments,
                                   const std::string& ready) {
  return testsupport::startProgramCopy(program, dir.path(name), arguments, ready);
}

// The tools the scan must not need, moved aside for the test: Wine's own print too little.
class WithoutInventoryTools {
 public:
  WithoutInventoryTools() {
    for (const std::string& tool :
         {collectors::PowerShellPath(), platform::system32("tasklist.exe"),
          platform::system32("netstat.exe")}) {
      const fs::path path = platform::toUtf16(tool);
      if (!fs::exists(path)) continue;
      fs::rename(path, fs::path(path).concat(L".hidden"));
      hidden_.push_back(path);
    }
  }
  ~WithoutInventoryTools() {
    for (const fs::path& path : hidden_) fs::rename(fs::path(path).concat(L".hidden"), path);
  }

 private:
  std::vector<fs::path> hidden_;
};

TEST(ScanRunningEndToEndWindows, FindsRealProcessesModulesAndListenersWithoutTools) {
  WithoutInventoryTools noTools;
  testsupport::TempDir programs;
  testsupport::KillableChild server =
      startAs(programs, "model_server.exe", "ollama.exe", {"serve"}, "listening");
  const std::string library = testsupport::testProgramPath("llama.dll");
  testsupport::KillableChild holder =
      startAs(programs, "library_holder.exe", "python.exe", {library}, "loaded");
  // An app of its own name holding the libraries of a current llama.cpp build.
  std::vector<std::string> appLibraries;
  for (const char* name : {"ggml-cpu-haswell.dll", "llama.v0.4.0.dll"}) {
    appLibraries.push_back(programs.path(name));
    fs::copy_file(platform::toUtf16(library), platform::toUtf16(appLibraries.back()));
  }
  testsupport::KillableChild app =
      startAs(programs, "library_holder.exe", "chat-ui.exe", appLibraries, "loaded");

  testsupport::FakeTools tools;
  tools.install(R"(C:\Program Files\NVIDIA Corporation\NVSMI\nvidia-smi.exe)");
  tools.install(R"(C:\Program Files\Docker\Docker\resources\bin\docker.exe)");
  tools.respond("nvidia-smi",
                "--query-compute-apps=pid,process_name,used_memory --format=csv,noheader,nounits",
                std::to_string(server.pid()) + ", " + programs.path("ollama.exe") + ", 4096\r\n");
  tools.respond("docker", "images --format {{.Repository}}:{{.Tag}}",
                "redis:7\r\nollama/ollama:0.5.7\r\n");
  tools.respond("docker", "ps --format {{.Image}}", "ollama/ollama\r\n");
  testsupport::AgentSandbox sandbox;
  sandbox.installPack(testsupport::builtinRulePack(
      "test-running-1", {"ollama.process", "ollama.http", "libs.inference_loaded",
                         "gpu.llm_process", "docker.llm_images"}));

  const nlohmann::json document = testsupport::scanInSandbox(
      sandbox, "tarnview 0.4.5: rule pack test-running-1 (cache), 5 rules, fast scan\n");

  const nlohmann::json& system = document.at("system");
  EXPECT_EQ(system.at("os"), "windows");
  EXPECT_THAT(system.at("os_version").get<std::string>(), HasSubstr("Windows"));
  const nlohmann::json& facts = document.at("report").at("facts");
  // This test, the agent, the two programs and Wine's own services at least.
  EXPECT_GE(facts.at("process_count").get<int>(), 5);
  EXPECT_THAT(facts.at("listening_ports"), Contains(::testing::StartsWith("11434/")));

  const auto detections = testsupport::detectionsOf(document);
  ASSERT_EQ(detections.size(), 5u) << document.dump();
  EXPECT_EQ(detections.at("ollama.process").confidence, "confirmed");
  EXPECT_THAT(detections.at("ollama.process").evidence,
              ElementsAre("pid " + std::to_string(server.pid()) +
                          " user : " + programs.path("ollama.exe") + " (argument \"serve\")"));
  EXPECT_THAT(detections.at("ollama.http").evidence,
              ElementsAre("127.0.0.1:11434/api/tags responded 200 and matched "
                          "\"\\\"models\\\"\""));
  const std::string appPid = std::to_string(app.pid());
  const std::vector<std::string> loaded{
      "pid " + std::to_string(holder.pid()) + " python loaded " + library,
      "pid " + appPid + " chat-ui loaded " + appLibraries[0],
      "pid " + appPid + " chat-ui loaded " + appLibraries[1]};
  EXPECT_EQ(detections.at("libs.inference_loaded").confidence, "confirmed");
  EXPECT_THAT(detections.at("libs.inference_loaded").evidence,
              ::testing::UnorderedElementsAreArray(loaded));
  EXPECT_THAT(detections.at("gpu.llm_process").evidence,
              ElementsAre("pid " + std::to_string(server.pid()) +
                          " ollama holds 4096 MiB of GPU "
                          "memory"));
  EXPECT_THAT(detections.at("docker.llm_images").evidence,
              ElementsAre("ollama/ollama:0.5.7 (running)"));
}

// Without a GPU tool or a Docker client, a fast scan with every rule learns everything from the
// system and starts no program.
TEST(ScanRunningEndToEndWindows, AFastScanStartsNoProcess) {
  testsupport::AgentSandbox sandbox;
  sandbox.installPack(std::string(rules::embeddedPackText()));
  const char* exe = std::getenv("TARNVIEW_EXE");
  if (exe == nullptr) GTEST_SKIP() << "TARNVIEW_EXE is not set; CTest sets it";
  testsupport::ScopedEnv env;
  env.set(
      "ProgramData",
      platform::toUtf8(fs::path(platform::toUtf16(sandbox.stateDir())).parent_path().wstring()));
  const auto run = testsupport::runProgramCountingChildren(exe, {"scan"});
  ASSERT_TRUE(run.has_value()) << run.error().text();
  ASSERT_EQ(run->exitCode, 0) << run->err;
  EXPECT_THAT(run->err, Not(HasSubstr("inventory unavailable")));
  EXPECT_EQ(run->childrenStarted, 0);
}

}  // namespace
}  // namespace tarnview
