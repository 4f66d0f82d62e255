// `tarnview run` on a machine of the test's own against tools/test_console.py: enrolment, the
// rule refresh, a signed report, the status file, the stop on SIGTERM, and the console's
// refusals of the first report. Secrets planted in the configuration must not reach the log
// or the status file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/json/json_parser.h"
#include "platform/files/whole_file.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/source_tree.h"
#include "testsupport/test_console.h"

namespace tarnview {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

constexpr const char* kTokenMarker = "tok-MARKER-4f1e9b";
constexpr const char* kProxyMarker = "proxy-MARKER-77ad";
constexpr const char* kUrlMarker = "url-MARKER-c03e";
constexpr const char* kNewerPack = "2099.01.01-e2e";

// The built-in pack under a version the agent has not got, for the console to offer.
std::string writeNewerPack(const testsupport::AgentSandbox& sandbox) {
  std::string pack = *platform::readFile(testsupport::sourcePath("src/rules/builtin_pack.json"));
  const std::size_t at = pack.find("\"version\": \"");
  const std::size_t start = at + sizeof "\"version\": \"" - 1;
  pack.replace(start, pack.find('"', start) - start, kNewerPack);
  const std::string path = sandbox.scratch("newer_pack.json");
  if (!platform::writeFile(path, pack, 0600)) throw std::runtime_error("cannot write " + path);
  return path;
}

std::unique_ptr<testsupport::TestConsole> startConsole(const testsupport::AgentSandbox& sandbox) {
  auto console = testsupport::TestConsole::start(
      {"--token", kTokenMarker, "--rules", writeNewerPack(sandbox), "--rules-seed-file",
       testsupport::sourcePath("tests/fixtures/rules-test-key.seed"), "--confidence", "medium"});
  if (!console) throw std::runtime_error(console.error().text());
  return std::move(*console);
}

struct AgentFiles {
  std::string log;
  std::string status;
};

AgentFiles readFiles(const testsupport::AgentSandbox& sandbox) {
  return {platform::readFile(sandbox.stateDir() + "/logs/agent.log").value_or(""),
          platform::readFile(sandbox.stateDir() + "/status.json").value_or("")};
}

// Waits until the agent's files satisfy `done`; false after the time limit.
bool waitFor(const testsupport::AgentSandbox& sandbox,
             const std::function<bool(const AgentFiles&)>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done(readFiles(sandbox))) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

bool waitForLog(const testsupport::AgentSandbox& sandbox, const std::string& text) {
  return waitFor(sandbox, [&](const AgentFiles& f) { return f.log.find(text) != f.log.npos; });
}

// The status file is written once the console's answer has been acted on.
bool waitForStatus(const testsupport::AgentSandbox& sandbox, const std::string& text) {
  return waitFor(sandbox,
                 [&](const AgentFiles& f) { return f.status.find(text) != f.status.npos; });
}

void expectNoSecrets(const AgentFiles& files) {
  for (const char* marker : {kTokenMarker, kProxyMarker, kUrlMarker}) {
    EXPECT_THAT(files.log, Not(HasSubstr(marker)));
    EXPECT_THAT(files.status, Not(HasSubstr(marker)));
  }
}

// The agent's exchanges with the console; the scan's loopback probes, which may reach the
// console's port too, are left out.
std::vector<std::string> requestPaths(const testsupport::TestConsole& console) {
  std::vector<std::string> paths;
  const std::vector<base::json::Value> entries =
      console.log().value_or(std::vector<base::json::Value>{});
  for (const base::json::Value& entry : entries) {
    const std::string& path = *entry.find("path")->string();
    if (path != "/v1/enroll" && path != "/v1/rules" && path != "/v1/report") continue;
    paths.push_back(*entry.find("path")->string() + " " +
                    std::to_string(std::stoi(entry.find("status")->number()->literal)));
  }
  return paths;
}

void configureAgent(testsupport::AgentSandbox& sandbox, const std::string& serverURL) {
  sandbox.setEnv("TARNVIEW_SERVER_URL", serverURL);
  sandbox.setEnv("TARNVIEW_ENROLLMENT_TOKEN", kTokenMarker);
  // Keep scans short: no disk walk, no real file contents.
  sandbox.setEnv("TARNVIEW_DISABLE_FILE_SCAN", "true");
  // A console that never answers is given up at the exchange's time-out; a short one in tests.
  sandbox.setEnv("TARNVIEW_TEST_EXCHANGE_TIMEOUT_SECONDS", "4");
}

TEST(RunEndToEnd, EnrolsRefreshesReportsAndStopsOnSigterm) {
  testsupport::AgentSandbox sandbox;
  auto console = startConsole(sandbox);
  configureAgent(sandbox, console->url());

  auto agent = sandbox.start({"run"}, sandbox.scratch("output.txt"));
  ASSERT_TRUE(agent) << agent.error().text();
  ASSERT_TRUE(waitForStatus(sandbox, "\"last_report_ok\": true")) << readFiles(sandbox).log;
  base::Result<int> exit = (*agent)->stop(SIGTERM, 30s);
  ASSERT_TRUE(exit) << exit.error().text();
  EXPECT_EQ(*exit, 0);

  const AgentFiles files = readFiles(sandbox);
  EXPECT_THAT(files.log, ::testing::ContainsRegex("^[0-9/]{10} [0-9:]{8} tarnview 0.4.5 starting "
                                                  "\\(config from environment, server " +
                                                  console->url() +
                                                  ", heartbeat 5m, full scan "
                                                  "360m\\)\n"));
  EXPECT_THAT(files.log, ::testing::ContainsRegex(" enrolled as dev_[A-Za-z0-9_-]+\n"));
  EXPECT_THAT(files.log, HasSubstr(" rule pack updated to " + std::string(kNewerPack) + " ("));
  EXPECT_THAT(files.log, HasSubstr(" rules, signature verified)\n"));
  EXPECT_THAT(files.log, ::testing::EndsWith(" stopping\n"));

  base::Result<base::json::Value> status = base::json::parse(files.status);
  ASSERT_TRUE(status) << files.status;
  EXPECT_EQ(*status->find("last_report_ok")->boolean(), true);
  EXPECT_EQ(*status->find("rules_version")->string(), kNewerPack);
  EXPECT_EQ(*status->find("last_scan_kind")->string(), "fast");
  EXPECT_EQ(*status->find("device_confidence")->string(), "medium");
  EXPECT_EQ(status->find("last_error"), nullptr);

  EXPECT_THAT(requestPaths(*console),
              ::testing::ElementsAre("/v1/enroll 200", "/v1/rules 200", "/v1/report 200"));
  const std::vector<base::json::Value> requests =
      console->log().value_or(std::vector<base::json::Value>{});
  for (const base::json::Value& request : requests) {
    if (*request.find("path")->string() == "/v1/report") {
      EXPECT_EQ(*request.find("verification")->string(), "ok");
    }
  }
  expectNoSecrets(files);
}

// An ordinary user owned /var/lib/tarnview before the agent's first start and left logs/ in it,
// deeper than a removal goes, with agent.log a link to a file of their choosing.
TEST(RunEndToEnd, AStateDirectoryThatCannotBeCleanedIsRefusedAndNeverWrittenThrough) {
  constexpr uid_t kUser = 4321;
  testsupport::AgentSandbox sandbox;
  const std::string victim = sandbox.scratch("victim");
  ASSERT_TRUE(platform::writeFile(victim, "keep me", 0600));
  std::filesystem::path chain = sandbox.stateDir() + "/logs";
  for (int level = 0; level < 300; ++level) chain /= "d";
  std::filesystem::create_directories(chain);
  std::filesystem::create_symlink(victim, sandbox.stateDir() + "/logs/agent.log");
  for (const std::string& path : {sandbox.stateDir(), sandbox.stateDir() + "/logs"}) {
    ASSERT_EQ(::lchown(path.c_str(), kUser, kUser), 0) << path;
  }
  configureAgent(sandbox, "http://127.0.0.1:9");

  // Started rather than run: an agent that does not refuse would run on.
  auto agent = sandbox.start({"run"}, sandbox.scratch("output.txt"));
  ASSERT_TRUE(agent) << agent.error().text();
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while ((*agent)->running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  const bool refused = !(*agent)->running();
  base::Result<int> exit = (*agent)->stop(SIGKILL, 10s);

  ASSERT_TRUE(refused) << "still running after a minute";
  ASSERT_TRUE(exit) << exit.error().text();
  EXPECT_EQ(*exit, 1);
  EXPECT_THAT(platform::readFile(sandbox.scratch("output.txt")).value_or(""),
              HasSubstr("refusing to run: state directory could not be secured (state dir entry "
                        "/var/lib/tarnview/logs is not the agent's and could not be removed)\n"));
  EXPECT_EQ(platform::readFile(victim).value_or(""), "keep me");
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(RunEndToEnd, RefusedFirstReportKeepsTheAgentQuietUntilItsNextCycle) {
  struct Case {
    const char* name;
    std::string control;
    std::string logLine;
    std::string lastError;
    std::vector<std::string> requests;
  };
  const std::vector<std::string> oneReport = {"/v1/enroll 200", "/v1/rules 200"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> all = oneReport;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {"401", R"({"mode": "unauthorized", "endpoint": "report"})",
       "server no longer recognizes this device; re-enrolling\n",
       "HTTP 401: ", with({"/v1/report 401", "/v1/enroll 200"})},
      {"403 revoked", R"({"mode": "revoked", "endpoint": "report"})",
       "device revoked by the console; scanning stopped (reinstall with a new token to "
       "re-enroll)\n",
       "HTTP 403: device revoked", with({"/v1/report 403"})},
      {"429 with advice",
       R"({"mode": "rate-limited", "endpoint": "report", "retry_after_seconds": 119})",
       "report failed: HTTP 429: ", "\"retry_after_seconds\": 119", with({"/v1/report 429"})},
      {"429 without advice",
       R"({"mode": "rate-limited", "endpoint": "report", "retry_after_seconds": null})",
       "report failed: HTTP 429: ", "HTTP 429: ", with({"/v1/report 429"})},
      {"500", R"({"mode": "server-error", "endpoint": "report"})", "report failed: HTTP 500",
       "HTTP 500", with({"/v1/report 500"})},
      {"html", R"({"mode": "html", "endpoint": "report"})",
       "report failed: bad json from server: ", "bad json from server: ", with({"/v1/report 200"})},
      // The console never answers: the exchange's own time-out ends the report.
      {"hang", R"({"mode": "hang", "endpoint": "report"})", "report failed: Operation timed out",
       "Operation timed out", with({"/v1/report 200"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::AgentSandbox sandbox;
    auto console = startConsole(sandbox);
    ASSERT_TRUE(console->control(c.control));
    configureAgent(sandbox, console->url());

    auto agent = sandbox.start({"run"}, sandbox.scratch("output.txt"));
    ASSERT_TRUE(agent) << agent.error().text();
    ASSERT_TRUE(waitForLog(sandbox, c.logLine)) << readFiles(sandbox).log;
    ASSERT_TRUE(waitForStatus(sandbox, "\"last_report_ok\": false")) << readFiles(sandbox).log;
    // Long enough for any request the agent should not make to show in the console's log.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE((*agent)->running());
    base::Result<int> exit = (*agent)->stop(SIGTERM, 30s);
    ASSERT_TRUE(exit) << exit.error().text();
    EXPECT_EQ(*exit, 0);

    const AgentFiles files = readFiles(sandbox);
    EXPECT_THAT(files.log, HasSubstr(c.logLine));
    EXPECT_THAT(files.log, ::testing::EndsWith(" stopping\n"));
    EXPECT_EQ(files.log.find(" fast scan: "), files.log.rfind(" fast scan: ")) << "one scan only";
    base::Result<base::json::Value> status = base::json::parse(files.status);
    ASSERT_TRUE(status) << files.status;
    EXPECT_EQ(*status->find("last_report_ok")->boolean(), false);
    ASSERT_NE(status->find("last_error"), nullptr);
    EXPECT_THAT(*status->find("last_error")->string(), HasSubstr(c.lastError));
    EXPECT_EQ(requestPaths(*console), c.requests);
    expectNoSecrets(files);
  }
}

TEST(RunEndToEnd, SecretsInTheProxyAndServerUrlsStayOutOfLogAndStatus) {
  testsupport::AgentSandbox sandbox;
  auto console = startConsole(sandbox);
  configureAgent(sandbox, console->url());
  // Nothing listens on port 9 of loopback: every request fails at the proxy.
  sandbox.setEnv("TARNVIEW_PROXY_URL",
                 std::string("http://proxyuser:") + kProxyMarker + "@127.0.0.1:9/");
  auto agent = sandbox.start({"run"}, sandbox.scratch("output.txt"));
  ASSERT_TRUE(agent) << agent.error().text();
  ASSERT_TRUE(waitForLog(sandbox, "(retrying in 60s)")) << readFiles(sandbox).log;
  base::Result<int> exit = (*agent)->stop(SIGTERM, 30s);
  ASSERT_TRUE(exit) << exit.error().text();
  EXPECT_EQ(*exit, 0);
  AgentFiles files = readFiles(sandbox);
  EXPECT_THAT(files.log, Not(HasSubstr("stopping")));
  EXPECT_THAT(files.status, HasSubstr("\"last_error\": \""));
  expectNoSecrets(files);

  testsupport::AgentSandbox other;
  configureAgent(other, "http://user:" + std::string(kUrlMarker) + "@127.0.0.1:9");
  base::Result<testsupport::ProgramRun> refused = other.run({"run"});
  ASSERT_TRUE(refused) << refused.error().text();
  EXPECT_EQ(refused->exitCode, 1);
  files = readFiles(other);
  EXPECT_THAT(files.log, HasSubstr("server http://user:xxxxx@127.0.0.1:9, "));
  EXPECT_THAT(files.log, HasSubstr(" identity: server_url must not contain credentials\n"));
  expectNoSecrets(files);
  // The journal, or the terminal of whoever started it, learns why it stopped too.
  EXPECT_EQ(refused->err, "tarnview: identity: server_url must not contain credentials\n");
}

}  // namespace
}  // namespace tarnview
