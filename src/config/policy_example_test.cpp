// The example policy file the Linux package ships, read by the agent's own decoder: its "//"
// notes must stay unknown members that change nothing, and every setting must take.
#include <gtest/gtest.h>

#include "config/policy_document.h"
#include "platform/files/whole_file.h"
#include "testsupport/source_tree.h"

namespace tarnview::config {
namespace {

base::Result<Config> policyFrom(std::string_view text) {
  auto values = parsePolicyDocument(text);
  if (!values) return base::fail(values.error());
  return policyFromValues(**values);
}

std::string exampleText() {
  const std::string path = testsupport::sourcePath("packaging/linux/policy.json.example");
  base::Result<std::string> text = platform::readFile(path);
  if (!text) ADD_FAILURE() << path << ": " << text.error().text();
  return text.value_or("");
}

TEST(PolicyExample, EverySettingTakes) {
  const base::Result<Config> policy = policyFrom(exampleText());
  ASSERT_TRUE(policy) << policy.error().text();
  Config expected;
  expected.ServerURL = "https://console.example.com";
  expected.EnrollmentToken = "0123456789abcdef0123456789abcdef";
  expected.Group = "lab";
  expected.HeartbeatMinutes = 15;
  expected.FullScanMinutes = 720;
  expected.ExcludePaths = {"/srv/backups", "/mnt/archive"};
  expected.DisableFileScan = false;
  expected.ProxyURL = "http://proxy.example.com:3128";
  EXPECT_EQ(*policy, expected);
}

// After enrolling, the agent rewrites the file without the token: the rest, notes included,
// stays.
TEST(PolicyExample, TheTokensRemovalKeepsTheRest) {
  const std::string text = exampleText();
  const std::optional<std::string> rewritten = withoutPolicyToken(text);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->find("EnrollmentToken"), std::string::npos);
  EXPECT_NE(rewritten->find("\"//\": \"A label for the device group, shown by tarnview status."),
            std::string::npos);
  const base::Result<Config> before = policyFrom(text);
  const base::Result<Config> after = policyFrom(*rewritten);
  ASSERT_TRUE(before && after);
  Config expected = *before;
  expected.EnrollmentToken.clear();
  EXPECT_EQ(*after, expected);
}

}  // namespace
}  // namespace tarnview::config
