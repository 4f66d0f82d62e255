// The agent reports what is installed, stored and running, never what is inside: every file a
// rule reads, every command line and every loopback answer holds a marker of its own, and no
// marker may reach the scan's document, the console, the log or the status file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "base/json/json_value.h"
#include "base/mebibytes.h"
#include "platform/files/whole_file.h"
#include "rules/embedded_pack_text.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/file_tree.h"
#include "testsupport/named_process.h"
#include "testsupport/run_program.h"
#include "testsupport/scan_document.h"
#include "testsupport/test_console.h"

namespace tarnview {
namespace {

using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using namespace std::chrono_literals;

constexpr const char* kToken = "tok-metadata-3b7e";
constexpr const char* kPackVersion = "metadata-1";

// Each marker names its place, so a leak says where it came from.
std::string marker(const std::string& place) { return "mdMARK-" + place + "-91c4"; }

// The built-in rules, and one that reads the desktop entries, which only other systems'
// built-in rules do.
std::string rulePack() {
  // Starting from the embedded pack keeps the built-in rules under test; only the version is
  // replaced and one rule added.
  nlohmann::json pack = nlohmann::json::parse(rules::embeddedPackText());
  pack["version"] = kPackVersion;
  pack["rules"].push_back(nlohmann::json::parse(R"({
    "id": "t.desktop_app", "name": "Desktop application", "category": "app",
    "confidence": "likely", "scan": "fast",
    "match": {"type": "installed_app", "display_names": ["LM Studio"]}})"));
  return pack.dump();
}

// Builds the start of a safetensors file: the header's length in eight bytes, then the JSON
// header, with the secret in its free-form metadata.
std::string safetensorsHead(const std::string& secret) {
  // Two F16 values of two bytes each make four bytes, hence the offsets 0 to 4.
  const std::string header =
      R"({"__metadata__":{"prompt":")" + secret +
      R"("},"w":{"dtype":"F16","shape":[2],"data_offsets":[0,4]}})";
  std::string bytes(8, '\0');
  const std::uint64_t length = header.size();
  std::memcpy(bytes.data(), &length, sizeof length);  // the test hosts are little-endian
  return bytes + header;
}

// A home in which every place the rules read holds something private.
void plantHome(const testsupport::FileTree& home) {
  home.file(".continue/config.json",
            R"({"models": [{"apiBase": "http://localhost:11434", "apiKey": ")" +
                marker("continue") + R"("}]})");
  // The endpoint and the private note share one file, so whatever reads the one has the other in
  // its hands.
  home.file(".config/Code/User/settings.json",
            R"({"ollama.endpoint": "http://127.0.0.1:11434", "note": ")" + marker("vscode") +
                R"("})");
  home.file(".ollama/models/blobs/sha256-1", marker("ollama-blob"));
  home.file(".ollama/models/manifests/registry/library/x/latest", marker("ollama-manifest"));
  home.file(".ollama/history", marker("ollama-history"));
  home.sparseFile(".lmstudio/models/pub/model/m.gguf", "GGUF\x03\0\0\0" + marker("lmstudio"),
                  150 * base::kMiB);
  home.file(".config/LM Studio/settings.json", marker("lmstudio-settings"));
  home.file(".config/nomic.ai/GPT4All.ini", marker("gpt4all-ini"));
  // Sparse, so that 250 MiB of apparent size costs hardly any disk space.
  home.sparseFile(".cache/huggingface/hub/models--org--m/blobs/b1", marker("hf-blob"),
                  250 * base::kMiB);
  home.sparseFile("models/llama.gguf", "GGUF\x03\0\0\0" + marker("gguf-header"),
                  150 * base::kMiB);
  home.sparseFile("models/weights.safetensors", safetensorsHead(marker("safetensors-header")),
                  120 * base::kMiB);
  home.file("hf/qwen/config.json", R"({"model_type": "qwen2", "hidden_size": 896, "_name": ")" +
                                       marker("model-config") + R"("})");
  const std::string site = "proj/.venv/lib/python3.12/site-packages";
  home.file(site + "/vllm-0.6.0.dist-info/METADATA", "Name: vllm\nSummary: " + marker("dist-info"));
  home.file(site + "/torch/__init__.py", "# " + marker("python-source"));
  home.file(".npm-global/lib/node_modules/node-llama-cpp/package.json",
            R"({"name": "node-llama-cpp", "description": ")" + marker("package-json") + R"("})");
  // The name is the one the added t.desktop_app rule looks for. Comment and Exec carry separate
  // markers, so a leak tells which of the two fields got out.
  home.file(".local/share/applications/lmstudio.desktop",
            "[Desktop Entry]\nType=Application\nName=LM Studio\nComment=" + marker("desktop") +
                "\nExec=/home/tester/LM-Studio/lm-studio --token " + marker("desktop-exec") +
                "\n");
}

// Has to name each place that is given a marker, in the home, on the command lines and in the HTTP
// answer: one left out here would leak unnoticed.
std::vector<std::string> allMarkers() {
  std::vector<std::string> all;
  for (const char* place :
       {"continue", "vscode", "ollama-blob", "ollama-manifest", "ollama-history", "lmstudio",
        "lmstudio-settings", "gpt4all-ini", "hf-blob", "gguf-header", "safetensors-header",
        "model-config", "dist-info", "python-source", "package-json", "desktop", "desktop-exec",
        "llama-args", "vllm-args", "http-answer"}) {
    all.push_back(marker(place));
  }
  return all;
}

// A loopback server that answers /v1/models like an OpenAI-compatible runtime, with a model
// name of its own.
class ModelServer {
 public:
  explicit ModelServer(const std::string& dir) {
    // The server only hands out files, so a file at v1/models under its directory becomes the
    // answer to GET /v1/models.
    testsupport::FileTree(dir).file(
        "v1/models", R"({"object":"list","data":[{"id":")" + marker("http-answer") + R"("}]})");
    pid_ = fork();
    if (pid_ == 0) {
      // Port 0 lets the kernel pick a free port. The number is not passed on to anyone, so the
      // scan has to find the listening server by itself.
      execl("/usr/bin/python3", "python3", "-c",
            "import functools, http.server, sys\n"
            "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
            "    def log_message(self, *args): pass\n"
            "handler = functools.partial(Quiet, directory=sys.argv[1])\n"
            "http.server.HTTPServer(('127.0.0.1', 0), handler).serve_forever()\n",
            dir.c_str(), static_cast<char*>(nullptr));
      // Reached only when exec fails; _exit ends the child without running the exit handlers it
      // inherited from the test process.
      _exit(127);
    }
  }
  ~ModelServer() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

struct Running {
  testsupport::NamedProcess llama;
  testsupport::NamedProcess vllm;
};

Running startRuntimes(const std::string& dir) {
  std::filesystem::create_directories(dir);
  // Both command lines carry their marker as an API key, the kind of argument a process rule comes
  // across when it looks at how a runtime was started.
  auto llama = testsupport::NamedProcess::start(
      dir, "llama-server", {"--port", "0", "--api-key", marker("llama-args")});
  auto vllm = testsupport::NamedProcess::start(
      dir, "python3",
      {"-m", "vllm.entrypoints.openai.api_server", "--api-key", marker("vllm-args")});
  // Runs while the fixture is being constructed, where a fatal assertion cannot return from the
  // function; the exception fails the test instead.
  if (!llama || !vllm) throw std::runtime_error("cannot start the runtimes");
  return {std::move(*llama), std::move(*vllm)};
}

// Returns the markers found, not just a yes or no, so a failed comparison with "" prints the
// places that leaked.
std::string leakedMarkers(const std::string& text) {
  std::string leaked;
  for (const std::string& m : allMarkers()) {
    // The common ending keeps places apart when one name begins another: "mdMARK-lmstudio-91c4"
    // does not occur in "mdMARK-lmstudio-settings-91c4".
    if (text.find(m) != std::string::npos) leaked += m + " ";
  }
  return leaked;
}

// Every key and text of what the console received, to look for markers in.
void collectText(const base::json::Value& value, std::string& out) {
  // The line feed keeps neighbouring texts from running together into something that was not sent.
  // Numbers, booleans and nulls add nothing, as they cannot hold a marker.
  if (const std::string* text = value.string()) out += *text + "\n";
  if (const base::json::Value::Array* items = value.array()) {
    for (const base::json::Value& item : *items) collectText(item, out);
  }
  if (const base::json::Value::Object* members = value.object()) {
    for (const base::json::Member& member : *members) {
      out += member.key + "\n";
      collectText(member.value, out);
    }
  }
}

std::vector<std::string> ruleIds(const nlohmann::json& document) {
  std::vector<std::string> ids;
  for (const auto& [id, detection] : testsupport::detectionsOf(document)) ids.push_back(id);
  return ids;
}

// The rules whose places hold markers; each must have looked, or the test shows nothing.
const std::vector<std::string> kReadingRules = {
    "client.local_llm_config", "ollama.models", "ollama.used", "lmstudio.models", "lmstudio.app",
    "gpt4all.app", "hf.cache", "model.gguf", "model.safetensors", "model.hf_dir",
    "py.llm_packages", "npm.llm_packages", "t.desktop_app", "llamacpp.process", "vllm.process",
    "openai_compat.http"};

// Each test gets its own sandbox, runtimes and model server. The processes start while the fixture
// is constructed; SetUp then adds the rules and the home, before the test body starts the agent.
class MetadataOnlyEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sandbox.installPack(rulePack());
    plantHome(testsupport::FileTree(sandbox.homeDir() + "/tester"));
  }

  // Declared first because the two members below take their directories from it; destruction runs
  // the other way round, so they go before the sandbox does.
  testsupport::AgentSandbox sandbox;
  Running runtimes = startRuntimes(sandbox.scratch("running"));
  ModelServer server{sandbox.scratch("http")};
};

TEST_F(MetadataOnlyEndToEnd, FullScanReportsWhereButNeverWhat) {
  base::Result<testsupport::ProgramRun> run = sandbox.run({"scan", "--full"});
  ASSERT_TRUE(run) << run.error().text();
  ASSERT_EQ(run->exitCode, 0) << run->err;
  const nlohmann::json document = testsupport::scanDocument(run->out);

  // A superset, since other rules may report too. Without this check, a scan that read nothing
  // would pass the marker check below.
  EXPECT_THAT(ruleIds(document), IsSupersetOf(kReadingRules));
  EXPECT_EQ(leakedMarkers(run->out + run->err), "");
}

TEST_F(MetadataOnlyEndToEnd, ConsoleLogAndStatusNeverSeeWhat) {
  std::vector<std::string> options = testsupport::signedPackOptions();
  // The console and the agent are given the same token, which the agent enrolls with.
  options.insert(options.end(), {"--token", kToken});
  auto console = testsupport::TestConsole::start(options);
  ASSERT_TRUE(console) << console.error().text();
  sandbox.setEnv("TARNVIEW_SERVER_URL", (*console)->url());
  sandbox.setEnv("TARNVIEW_ENROLLMENT_TOKEN", kToken);

  auto agent = sandbox.start({"run"}, sandbox.scratch("output.txt"));
  ASSERT_TRUE(agent) << agent.error().text();
  const std::string statusPath = sandbox.stateDir() + "/status.json";
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  // Polls until the agent records a successful report; a status file that is not there yet reads
  // as empty. Running into the deadline does not fail here: the check for a received report
  // further down does.
  while (platform::readFile(statusPath).value_or("").find("\"last_report_ok\": true") ==
             std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(200ms);
  }
  // The agent is stopped before its files are read, so the log, status and output are complete and
  // no longer changing.
  ASSERT_TRUE((*agent)->stop(SIGTERM, 30s));

  std::string received;
  // A console log that cannot be read counts as empty, which the assertion below turns into a
  // failure.
  for (const base::json::Value& entry :
       (*console)->log().value_or(std::vector<base::json::Value>{})) {
    collectText(entry, received);
  }
  // The daemon's first scan is a fast one: the configuration and store rules read then.
  ASSERT_THAT(received, HasSubstr("client.local_llm_config")) << "no report reached the console";
  const std::string log = platform::readFile(sandbox.stateDir() + "/logs/agent.log").value_or("");
  const std::string status = platform::readFile(statusPath).value_or("");
  const std::string output = platform::readFile(sandbox.scratch("output.txt")).value_or("");
  // What was sent and what stayed on the device are checked apart, so a failure tells on which
  // side the marker appeared.
  EXPECT_EQ(leakedMarkers(received), "");
  EXPECT_EQ(leakedMarkers(log + status + output), "");
}

}  // namespace
}  // namespace tarnview
