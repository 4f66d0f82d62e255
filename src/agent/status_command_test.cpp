#include "agent/status_command.h"

#include <gtest/gtest.h>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::agent {
namespace {

config::Config statusConfig(std::string token) {
  config::Config cfg;
  cfg.StateDir = "/var/lib/tarnview";
  cfg.Source = "environment";
  cfg.ServerURL = "https://console.example.com";
  cfg.Group = "lab";
  cfg.EnrollmentToken = std::move(token);
  return cfg;
}

// The test build trusts the repository's test key.
constexpr const char* kHeader =
    "version:        0.4.5\n"
    "rule key:       the repository's test key 672afe0f2b929a1b (not a release build)\n"
    "state dir:      /var/lib/tarnview\n"
    "config source:  environment\n"
    "server:         https://console.example.com\n"
    "group:          lab\n";

TEST(StatusCommand, WithoutAStatusFileSaysNoneYet) {
  testsupport::TempDir dir;
  EXPECT_EQ(statusReport(statusConfig("secret-token"), "unknown", dir.path("status.json")),
            std::string(kHeader) +
                "token set:      true\n"
                "service:        unknown\n"
                "status.json:    (none yet; daemon has not completed a cycle)\n");
}

TEST(StatusCommand, ShowsTheStatusFileAsItIs) {
  testsupport::TempDir dir;
  ASSERT_TRUE(platform::writeFile(dir.path("status.json"), "{\n  \"version\": \"0.4.5\"\n}", 0640));
  EXPECT_EQ(statusReport(statusConfig(""), "running", dir.path("status.json")),
            std::string(kHeader) +
                "token set:      false\n"
                "service:        running\n"
                "status.json:\n"
                "{\n  \"version\": \"0.4.5\"\n}\n");
}

}  // namespace
}  // namespace tarnview::agent
