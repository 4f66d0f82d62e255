// Tokens and passwords planted in every configuration source, some of them in forms that make
// the agent fail, must not appear in anything any command prints or logs.
#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/files/whole_file.h"
#include "testsupport/agent_sandbox.h"

namespace tarnview {
namespace {

using namespace std::chrono_literals;

struct Planting {
  const char* what;
  std::string configJson;  // empty: no config.json
  std::string policyJson;  // empty: no policy file
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> markers;
};

std::vector<Planting> plantings() {
  return {
      {"config.json with URLs broken by spaces",
       R"({"server_url": "https://u:pwA1mark x@c.example", "enrollment_token": "tokA2mark",
           "proxy_url": "http://p:pwA3mark x@proxy:3128"})",
       "",
       {},
       {"pwA1mark", "tokA2mark", "pwA3mark"}},
      {"policy with ports out of range",
       "",
       R"({"ServerURL": "https://u:pwB1mark@c.example:4294967296", "EnrollmentToken": "tokB2mark",
           "ProxyURL": "http://p:pwB3mark@proxy:99999"})",
       {},
       {"pwB1mark", "tokB2mark", "pwB3mark"}},
      {"environment with credentials in the server URL",
       "",
       "",
       {{"TARNVIEW_SERVER_URL", "http://u:pwC1mark@127.0.0.1:9"},
        {"TARNVIEW_ENROLLMENT_TOKEN", "tokC2mark"},
        {"TARNVIEW_PROXY_URL", "http://p:pwC3mark @127.0.0.1:9"}},
       {"pwC1mark", "tokC2mark", "pwC3mark"}},
      {"config.json that does not decode, a reachable-looking setup otherwise",
       "{\"enrollment_token\": \"tokD1mark\x01\"}",
       R"({"ProxyURL": "http://p:pwD2mark@127.0.0.1:9"})",
       {{"TARNVIEW_SERVER_URL", "https://127.0.0.1:9"}},
       {"tokD1mark", "pwD2mark"}},
      {"config.json with a token written as a number",
       R"({"enrollment_token": 5550123987, "server_url": "https://127.0.0.1:9"})",
       R"({"EnrollmentToken": 1, "ServerURL": "https://u:pwE2mark/x@c.example"})",
       {},
       {"5550123987", "pwE2mark"}},
  };
}

// Everything the commands wrote: their output and the files a person would read.
std::string runEveryCommand(testsupport::AgentSandbox& sandbox) {
  std::string seen;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"scan"}, {"enroll"}, {"status"}, {"install"}, {"uninstall"}, {"version"}, {"setup"}}) {
    base::Result<testsupport::ProgramRun> run = sandbox.run(args);
    if (!run) return "cannot run " + args.front() + ": " + run.error().text();
    seen += run->out + run->err;
  }
  const std::string output = sandbox.scratch("run-output.txt");
  auto daemon = sandbox.start({"run"}, output);
  if (!daemon) return "cannot start run: " + daemon.error().text();
  std::this_thread::sleep_for(3s);
  (void)(*daemon)->stop(SIGTERM, 30s);
  for (const std::string& file :
       {output, sandbox.stateDir() + "/logs/agent.log", sandbox.stateDir() + "/status.json"}) {
    seen += platform::readFile(file).value_or("");
  }
  return seen;
}

TEST(SecretsInOutputEndToEnd, NoCommandShowsAPlantedSecret) {
  for (const Planting& p : plantings()) {
    SCOPED_TRACE(p.what);
    testsupport::AgentSandbox sandbox;
    // install and uninstall run for real as root: they meet a machine without systemd and
    // private directories, never this machine's services or program files.
    for (const char* dir : {"/opt", "/run/systemd", "/etc/systemd/system"}) {
      const std::string empty = sandbox.scratch(std::string("empty") + dir);
      std::filesystem::create_directories(empty);
      sandbox.bind(empty, dir);
    }
    if (!p.configJson.empty()) {
      ASSERT_TRUE(platform::writeFile(sandbox.stateDir() + "/config.json", p.configJson, 0600));
    }
    if (!p.policyJson.empty()) {
      ASSERT_TRUE(platform::writeFile(sandbox.policyDir() + "/policy.json", p.policyJson, 0600));
    }
    for (const auto& [name, value] : p.env) sandbox.setEnv(name, value);
    const std::string seen = runEveryCommand(sandbox);
    ASSERT_FALSE(seen.starts_with("cannot ")) << seen;
    for (const std::string& marker : p.markers) {
      EXPECT_EQ(seen.find(marker), std::string::npos) << marker << " shown in:\n" << seen;
    }
  }
}

}  // namespace
}  // namespace tarnview
