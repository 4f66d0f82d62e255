// The real executable finding what runs on a Windows machine whose tools answer from fixtures:
// processes, host facts and loaded modules through PowerShell, sockets through tasklist and
// netstat, images through the Docker client and GPU memory through nvidia-smi; and a real
// loopback API that answers the agent's probe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "collectors/powershell.h"
#include "collectors/process/module_lines.h"
#include "platform/files/system32.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/builtin_rule_pack.h"
#include "testsupport/fake_tool.h"
#include "testsupport/listener_fixtures.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/scan_document.h"

namespace tarnview {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr const char* kPowerShellArguments =
    "-NoProfile -NonInteractive -ExecutionPolicy Bypass -Command ";

constexpr const char* kProcessQueryOutput =
    "[{\"ProcessId\":4,\"ParentProcessId\":0,\"Name\":\"System\",\"ExecutablePath\":null,"
    "\"CommandLine\":null},"
    "{\"ProcessId\":4321,\"ParentProcessId\":4410,\"Name\":\"ollama.exe\","
    "\"ExecutablePath\":\"C:\\\\Program Files\\\\Ollama\\\\ollama.exe\","
    "\"CommandLine\":\"ollama serve\"},"
    "{\"ProcessId\":5120,\"ParentProcessId\":4410,\"Name\":\"python.exe\","
    "\"ExecutablePath\":\"C:\\\\Python311\\\\python.exe\","
    "\"CommandLine\":\"python -m llama_cpp.server\"}]\r\n";

constexpr const char* kHostQueryOutput =
    "{\"caption\":\"Microsoft Windows 11 Pro\",\"version\":\"10.0.22631\","
    "\"model\":\"Dell Inc. XPS 13\",\"serial\":\"7XK2L33\",\"user\":\"CONTOSO\\\\alice\"}\r\n";

constexpr const char* kPythonModules =
    "5120|C:\\Python311\\python.exe\r\n"
    "5120|C:\\Windows\\System32\\ntdll.dll\r\n"
    "5120|C:\\Python311\\Lib\\site-packages\\llama_cpp\\lib\\llama.dll\r\n";

// `apiPort` is the loopback port of a real API, listed by netstat as ollama's.
void answerLikeAMachineRunningOllama(testsupport::FakeTools& tools, const std::string& apiPort) {
  using testsupport::listenerFixture;
  tools.install(collectors::PowerShellPath());
  tools.install(platform::system32("tasklist.exe"));
  tools.install(platform::system32("netstat.exe"));
  tools.install(R"(C:\Windows\System32\nvidia-smi.exe)");
  tools.install(R"(C:\Program Files\Docker\Docker\resources\bin\docker.exe)");

  tools.respond("powershell", "Win32_OperatingSystem", kHostQueryOutput);
  tools.respond("powershell", "Get-CimInstance Win32_Process |", kProcessQueryOutput);
  tools.respond("powershell", kPowerShellArguments + collectors::moduleListScript({5120}),
                kPythonModules);
  tools.respond("tasklist", "/FO CSV /NH", listenerFixture("tasklist.csv"));
  tools.respond("netstat", "-ano -p TCPv6", listenerFixture("netstat-tcpv6.txt"));
  tools.respond("netstat", "-ano -p TCP",
                listenerFixture("netstat-tcp.txt") + "  TCP    127.0.0.1:" + apiPort +
                    "        0.0.0.0:0              LISTENING       4321\r\n");
  tools.respond("nvidia-smi",
                "--query-compute-apps=pid,process_name,used_memory --format=csv,noheader,nounits",
                "4321, C:\\Program Files\\Ollama\\ollama.exe, 4096\r\n"
                "5120, C:\\Python311\\python.exe, 1023\r\n");
  tools.respond("docker", "images --format {{.Repository}}:{{.Tag}}",
                "redis:7\r\nollama/ollama:0.5.7\r\n");
  tools.respond("docker", "ps --format {{.Image}}", "ollama/ollama\r\n");
}

TEST(ScanRunningEndToEndWindows, FindsWhatTheMachinesToolsReport) {
  auto api = testsupport::LoopbackHttpServer::start(testsupport::LoopbackHttpServer::answering(
      testsupport::httpAnswer(200, R"({"models": []})")));
  ASSERT_TRUE(api.has_value()) << api.error().text();
  const std::string port = std::to_string((*api)->port());
  testsupport::FakeTools tools;
  answerLikeAMachineRunningOllama(tools, port);
  nlohmann::json pack = nlohmann::json::parse(testsupport::builtinRulePack(
      "test-running-1",
      {"ollama.process", "libs.inference_loaded", "gpu.llm_process", "docker.llm_images"}));
  pack.at("rules").push_back(nlohmann::json::parse(
      R"({"id": "test.local_api", "name": "Local API", "category": "serving",
          "confidence": "confirmed", "scan": "fast",
          "match": {"type": "http", "ports": [)" +
      port + R"(], "path": "/api/tags",
                    "body_contains": "\"models\""}})"));
  testsupport::AgentSandbox sandbox;
  sandbox.installPack(pack.dump());

  const nlohmann::json document = testsupport::scanInSandbox(
      sandbox, "tarnview 0.4.5: rule pack test-running-1 (cache), 5 rules, fast scan\n");

  const nlohmann::json& system = document.at("system");
  EXPECT_EQ(system.at("os"), "windows");
  EXPECT_EQ(system.at("os_version"), "Windows 11 Pro 10.0.22631");
  EXPECT_EQ(system.at("model"), "Dell Inc. XPS 13");
  EXPECT_EQ(system.at("serial"), "7XK2L33");
  EXPECT_EQ(system.at("username"), "alice");
  const nlohmann::json& facts = document.at("report").at("facts");
  EXPECT_EQ(facts.at("process_count"), 3);
  EXPECT_THAT(facts.at("listening_ports"), Contains("11434/ollama"));
  EXPECT_THAT(facts.at("listening_ports"), Contains("8080/System Idle Process"));
  EXPECT_THAT(facts.at("listening_ports"), Contains(port + "/ollama"));

  const auto detections = testsupport::detectionsOf(document);
  ASSERT_EQ(detections.size(), 5u) << document.dump();
  EXPECT_EQ(detections.at("ollama.process").confidence, "confirmed");
  EXPECT_THAT(detections.at("ollama.process").evidence,
              ElementsAre("pid 4321 user : C:\\Program Files\\Ollama\\ollama.exe (argument "
                          "\"serve\")"));
  EXPECT_EQ(detections.at("libs.inference_loaded").confidence, "confirmed");
  EXPECT_THAT(
      detections.at("libs.inference_loaded").evidence,
      ElementsAre(
          "pid 5120 python loaded C:\\Python311\\Lib\\site-packages\\llama_cpp\\lib\\llama.dll"));
  EXPECT_EQ(detections.at("gpu.llm_process").confidence, "likely");
  EXPECT_THAT(detections.at("gpu.llm_process").evidence,
              ElementsAre("pid 4321 ollama holds 4096 MiB of GPU memory"));
  EXPECT_EQ(detections.at("docker.llm_images").confidence, "confirmed");
  EXPECT_THAT(detections.at("docker.llm_images").evidence,
              ElementsAre("ollama/ollama:0.5.7 (running)"));
  EXPECT_THAT(detections.at("test.local_api").evidence,
              ElementsAre("127.0.0.1:" + port +
                          "/api/tags responded 200 and matched "
                          "\"\\\"models\\\"\""));
}

}  // namespace
}  // namespace tarnview
