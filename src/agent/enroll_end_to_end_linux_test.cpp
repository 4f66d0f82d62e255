// `tarnview enroll` on a machine of the test's own, against tools/test_console.py over plain
// http on loopback and over https with a certificate of the test's own making.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json/json_parser.h"
#include "platform/files/whole_file.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/run_program.h"
#include "testsupport/test_console.h"

namespace tarnview {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kOpenssl = "/usr/bin/openssl";
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

std::unique_ptr<testsupport::TestConsole> startConsole(std::vector<std::string> options = {}) {
  options.insert(options.end(), {"--token", kToken});
  auto console = testsupport::TestConsole::start(options);
  if (!console) throw std::runtime_error(console.error().text());
  return std::move(*console);
}

void openssl(const std::vector<std::string>& args) {
  base::Result<testsupport::ProgramRun> run = testsupport::runProgram(kOpenssl, args);
  if (!run || run->exitCode != 0) {
    throw std::runtime_error("openssl " + args[0] +
                             " failed: " + (run ? run->err : run.error().text()));
  }
}

// A throwaway certificate authority and a server certificate it signed for 127.0.0.1.
struct TestCertificates {
  explicit TestCertificates(const std::string& dir)
      : ca(dir + "/ca.pem"), cert(dir + "/server.pem"), key(dir + "/server.key") {
    const std::string caKey = dir + "/ca.key", csr = dir + "/server.csr", ext = dir + "/ext.cnf";
    const std::vector<std::string> ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                            "-nodes"};
    std::vector<std::string> caArgs = {
        "req",     "-x509", "-days", "2", "-subj", "/CN=Tarnview Test CA",
        "-keyout", caKey,   "-out",  ca};
    caArgs.insert(caArgs.end(), ecKey.begin(), ecKey.end());
    openssl(caArgs);
    std::vector<std::string> csrArgs = {"req",  "-subj", "/CN=127.0.0.1", "-keyout", key,
                                        "-out", csr};
    csrArgs.insert(csrArgs.end(), ecKey.begin(), ecKey.end());
    openssl(csrArgs);
    if (!platform::writeFile(ext, "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n",
                             0600)) {
      throw std::runtime_error("cannot write " + ext);
    }
    openssl({"x509", "-req", "-days", "2", "-in", csr, "-CA", ca, "-CAkey", caKey,
             "-CAcreateserial", "-extfile", ext, "-out", cert});
  }
  std::string ca, cert, key;
};

struct EnrollRun {
  testsupport::ProgramRun run;
  std::string deviceJson;
};

EnrollRun enroll(testsupport::AgentSandbox& sandbox, const std::string& serverURL) {
  sandbox.setEnv("TARNVIEW_SERVER_URL", serverURL);
  base::Result<testsupport::ProgramRun> run = sandbox.run({"enroll"});
  if (!run) throw std::runtime_error(run.error().text());
  base::Result<std::string> identity = platform::readFile(sandbox.stateDir() + "/device.json");
  return {*run, identity.value_or("")};
}

TEST(EnrollEndToEnd, EnrolsOverLoopbackHttpAndClearsTheTokenEverywhere) {
  auto console = startConsole();
  testsupport::AgentSandbox sandbox;
  ASSERT_TRUE(platform::writeFile(
      sandbox.stateDir() + "/config.json",
      std::string(R"({"enrollment_token": ")") + kToken + R"(", "group": "lab"})", 0600));
  ASSERT_TRUE(platform::writeFile(
      sandbox.policyDir() + "/policy.json",
      std::string(R"({"EnrollmentToken": ")") + kToken + R"(", "HeartbeatMinutes": 30})", 0600));

  const EnrollRun result = enroll(sandbox, console->url());

  ASSERT_EQ(result.run.exitCode, 0) << result.run.err;
  EXPECT_THAT(result.run.out,
              MatchesRegex("enrolled: dev_[A-Za-z0-9_-]+ at " + console->url() + "\n"));
  EXPECT_THAT(result.deviceJson, MatchesRegex("\\{\n  \"device_id\": \"dev_[A-Za-z0-9_-]+\",\n"
                                              "  \"server_url\": \"" +
                                              console->url() +
                                              "\",\n"
                                              "  \"enrolled_at\": \"[^\"]+Z\",\n"
                                              "  \"public_key\": \"[A-Za-z0-9+/]{43}=\"\n\\}"));
  EXPECT_EQ(*platform::readFile(sandbox.stateDir() + "/config.json"), "{\n  \"group\": \"lab\"\n}");
  EXPECT_EQ(*platform::readFile(sandbox.policyDir() + "/policy.json"),
            "{\n  \"HeartbeatMinutes\": 30\n}\n");
  base::Result<std::string> key = platform::readFile(sandbox.stateDir() + "/device.key");
  ASSERT_TRUE(key);
  EXPECT_THAT(*key, MatchesRegex("[0-9a-f]{64}"));
  EXPECT_THAT(result.run.err, ::testing::Not(HasSubstr(kToken)));
}

TEST(EnrollEndToEnd, HttpsNeedsACertificateTheSystemTrusts) {
  testsupport::AgentSandbox sandbox;
  const TestCertificates certs(sandbox.scratch(""));
  auto console = startConsole({"--cert", certs.cert, "--key", certs.key});
  ASSERT_THAT(console->url(), ::testing::StartsWith("https://127.0.0.1:"));
  sandbox.setEnv("TARNVIEW_ENROLLMENT_TOKEN", kToken);

  const EnrollRun untrusted = enroll(sandbox, console->url());
  EXPECT_EQ(untrusted.run.exitCode, 1);
  EXPECT_THAT(untrusted.run.err, HasSubstr(" enroll: "));
  EXPECT_THAT(untrusted.run.err, HasSubstr("certificate"));
  EXPECT_EQ(untrusted.deviceJson, "");

  sandbox.bind(certs.ca, kSystemBundle);
  const EnrollRun trusted = enroll(sandbox, console->url());
  ASSERT_EQ(trusted.run.exitCode, 0) << trusted.run.err;
  EXPECT_THAT(trusted.run.out, HasSubstr(" at " + console->url() + "\n"));
  EXPECT_THAT(trusted.deviceJson, HasSubstr("\"server_url\": \"" + console->url() + "\""));
}

TEST(EnrollEndToEnd, RefusalsEndWithAFatalLine) {
  auto console = startConsole();
  const std::string port = console->url().substr(console->url().rfind(':') + 1);
  struct Case {
    const char* name;
    std::string serverURL;
    std::string token;
    std::string line;
  };
  const Case cases[] = {
      {"plain http elsewhere", "http://LOCALHOST:" + port, kToken,
       "identity: server_url must use https (http is allowed only for localhost)\n"},
      {"credentials", "https://admin:secret@console.example.com", kToken,
       "identity: server_url must not contain credentials\n"},
      {"no token", console->url(), "",
       "enroll: no enrollment token configured (set EnrollmentToken via "
       "/etc/tarnview/policy.json or config.json)\n"},
      {"unknown token", console->url(), "wrong-token",
       // The command's prefix comes before the exchange's own.
       "enroll: enroll: HTTP 401: {\"error\": \"unknown enrollment token\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::AgentSandbox sandbox;
    sandbox.setEnv("TARNVIEW_ENROLLMENT_TOKEN", c.token);
    ASSERT_TRUE(console->control(R"({"clear_log": true})"));
    const EnrollRun result = enroll(sandbox, c.serverURL);
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_EQ(result.run.out, "");
    constexpr std::size_t kPrefix = sizeof "2026/01/02 03:04:05 " - 1;
    EXPECT_THAT(result.run.err.substr(0, kPrefix), MatchesRegex("[0-9/]{10} [0-9:]{8} "));
    EXPECT_EQ(result.run.err.substr(std::min(kPrefix, result.run.err.size())), c.line);
    EXPECT_EQ(result.deviceJson, "");
    const bool reachesConsole = c.name == std::string("unknown token");
    EXPECT_EQ(console->log()->size(), reachesConsole ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tarnview
