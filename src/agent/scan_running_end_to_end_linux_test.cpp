// The real executable finding what runs on a machine of the test's own: a model server, an
// interpreter with an inference library loaded, a process holding GPU memory and a running
// container, with the built-in rules for them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/files/whole_file.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/builtin_rule_pack.h"
#include "testsupport/named_process.h"
#include "testsupport/scan_document.h"
#include "testsupport/scoped_env.h"

namespace tarnview {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Any shared object will do; a copy under an inference library's name stands in for one.
constexpr const char* kSomeLibrary = "/lib/x86_64-linux-gnu/libz.so.1";

// The loader maps a preloaded library only after the exec that the process start waits for.
bool waitForMapping(int pid, const std::string& library) {
  const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (platform::readFile(maps).value_or("").find(library) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A stand-in for a client tool: a shell script that prints `output` when its arguments are
// `arguments`, and fails otherwise.
std::string toolScript(const std::vector<std::pair<std::string, std::string>>& answers) {
  std::string script = "#!/bin/sh\ncase \"$*\" in\n";
  for (const auto& [arguments, output] : answers) {
    script += "  '" + arguments + "') printf '" + output + "' ;;\n";
  }
  return script + "  *) echo \"unexpected: $*\" >&2; exit 9 ;;\nesac\n";
}

void writeTool(testsupport::AgentSandbox& sandbox, const std::string& name,
               const std::string& target, const std::string& script) {
  const std::string path = sandbox.scratch(name);
  ASSERT_TRUE(platform::writeFile(path, script, 0755));
  sandbox.bind(path, target);
}

TEST(ScanRunningEndToEnd, FindsServersLibrariesGpuHoldersAndContainers) {
  if (!std::filesystem::exists(kSomeLibrary)) GTEST_SKIP() << "needs " << kSomeLibrary;
  testsupport::AgentSandbox sandbox;
  const std::string dir = sandbox.scratch("running");
  std::filesystem::create_directory(dir);
  auto llama = testsupport::NamedProcess::start(dir, "llama-server", {"--port", "0"});
  ASSERT_TRUE(llama) << llama.error().text();

  const std::string library = dir + "/libllama.so";
  std::filesystem::copy_file(kSomeLibrary, library);
  base::Result<testsupport::NamedProcess> python = [&] {
    testsupport::ScopedEnv preload("LD_PRELOAD", library);
    return testsupport::NamedProcess::start(dir, "python3", {});
  }();
  ASSERT_TRUE(python) << python.error().text();
  ASSERT_TRUE(waitForMapping(python->pid(), library));

  const std::string llamaPid = std::to_string(llama->pid());
  writeTool(sandbox, "nvidia-smi", "/usr/bin/nvidia-smi",
            toolScript({{"--query-compute-apps=pid,process_name,used_memory "
                         "--format=csv,noheader,nounits",
                         llamaPid + ", " + llama->executable() + ", 4096\\n" +
                             std::to_string(python->pid()) + ", /usr/bin/python3, 1023\\n"}}));
  writeTool(
      sandbox, "docker", "/usr/bin/docker",
      toolScript({{"images --format {{.Repository}}:{{.Tag}}", "redis:7\\nollama/ollama:0.5.7\\n"},
                  {"ps --format {{.Image}}", "redis:7\\nollama/ollama\\n"}}));
  sandbox.installPack(testsupport::builtinRulePack(
      "test-running-1",
      {"llamacpp.process", "libs.inference_loaded", "gpu.llm_process", "docker.llm_images"}));

  const nlohmann::json document = testsupport::scanInSandbox(
      sandbox, "tarnview 0.4.5: rule pack test-running-1 (cache), 4 rules, fast scan\n");
  const auto detections = testsupport::detectionsOf(document);
  ASSERT_EQ(detections.size(), 4u) << document.dump();

  const testsupport::ReportedDetection& server = detections.at("llamacpp.process");
  EXPECT_EQ(server.confidence, "confirmed");
  EXPECT_THAT(server.evidence,
              Contains(AllOf(HasSubstr("pid " + llamaPid + " user "),
                             HasSubstr(": " + llama->executable() + " (argument \"--port\")"))));

  const testsupport::ReportedDetection& libs = detections.at("libs.inference_loaded");
  EXPECT_EQ(libs.confidence, "confirmed");
  EXPECT_THAT(libs.evidence,
              Contains("pid " + std::to_string(python->pid()) + " python3 loaded " + library));

  const testsupport::ReportedDetection& gpu = detections.at("gpu.llm_process");
  EXPECT_EQ(gpu.confidence, "likely");
  EXPECT_THAT(gpu.evidence,
              ElementsAre("pid " + llamaPid + " llama-server holds 4096 MiB of GPU memory"));

  const testsupport::ReportedDetection& images = detections.at("docker.llm_images");
  EXPECT_EQ(images.confidence, "confirmed");
  EXPECT_THAT(images.evidence, ElementsAre("ollama/ollama:0.5.7 (running)"));
}

}  // namespace
}  // namespace tarnview
