/*
 * Checks how JSON text becomes a Config and how the token is taken out of it. Most cases run
 * through policyFromDocument, which chains the parser and the value rules as the Linux policy
 * reader does, so a failure may come from either stage. The error text tells them apart: "registry
 * key present but empty" means that the text decoded but no value counted. The removal test calls
 * withoutPolicyToken directly.
 */
#include "config/policy_document.h"

#include <gtest/gtest.h>

namespace tarnview::config {
namespace {

// Passes the decoder's error on unchanged, without the broken mark that readPolicy adds on Linux.
base::Result<Config> policyFromDocument(std::string_view text) {
  auto values = parsePolicyDocument(text);
  if (!values) return base::fail(values.error());
  return policyFromValues(**values);
}

TEST(PolicyDocument, EveryValue) {
  // The minutes exceed their limits on purpose, 5000 over 1440 and 20000 over 10080. The empty
  // string in ExcludePaths must survive, and the unknown member must be ignored.
  const auto policy = policyFromDocument(R"({
    "ServerURL": "https://mdm.example/", "EnrollmentToken": "tok", "Group": "lab",
    "HeartbeatMinutes": 5000, "FullScanMinutes": 20000, "DisableFileScan": 1,
    "ExcludePaths": ["C:\\a", ""], "ProxyURL": "http://p:3128", "Unknown": true
  })");
  ASSERT_TRUE(policy) << policy.error().text();
  Config expected;
  expected.ServerURL = "https://mdm.example/";
  expected.EnrollmentToken = "tok";
  expected.Group = "lab";
  expected.HeartbeatMinutes = 1440;
  expected.FullScanMinutes = 10080;
  expected.DisableFileScan = true;
  expected.ExcludePaths = {"C:\\a", ""};
  expected.ProxyURL = "http://p:3128";
  // Comparing whole Configs also catches a field that was set without being expected.
  EXPECT_EQ(*policy, expected);
}

TEST(PolicyDocument, WhatCountsAsFound) {
  // Each text holds just the values under test, so found tells whether those alone are enough to
  // make a policy.
  struct Case {
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {R"({"DisableFileScan": 7})", true},
      {R"({"DisableFileScan": 0})", true},
      {R"({"HeartbeatMinutes": 1})", true},
      {R"({"ExcludePaths": [""]})", true},
      {R"({"serverurl": "https://x"})", true},
      {"{}", false},
      {"null", false},
      {R"({"ServerURL": ""})", false},
      {R"({"HeartbeatMinutes": 0, "FullScanMinutes": 0})", false},
      {R"({"ExcludePaths": []})", false},
      // Values of another kind are skipped like registry values of the wrong type.
      {R"({"HeartbeatMinutes": "5"})", false},
      {R"({"HeartbeatMinutes": -5})", false},
      {R"({"HeartbeatMinutes": 5.0})", false},
      {R"({"HeartbeatMinutes": 1e2})", false},
      {R"({"HeartbeatMinutes": 18446744073709551616})", false},
      {R"({"DisableFileScan": true})", false},
      {R"({"ExcludePaths": ["C:\\a", 1]})", false},
      {R"({"ExcludePaths": "C:\\a"})", false},
      {R"({"ServerURL": ["https://x"]})", false},
      {R"({"Group": "lab", "group": 5})", false},
  };
  for (const Case& c : cases) {
    const auto policy = policyFromDocument(c.text);
    EXPECT_EQ(policy.has_value(), c.found) << c.text;
    if (!policy) {
      EXPECT_EQ(policy.error().text(), "registry key present but empty") << c.text;
    }
  }
}

// A value that counts as found may still be changed: 7 becomes false, and the largest 64-bit
// number is capped at 10080 without turning negative.
TEST(PolicyDocument, ValueRules) {
  const auto seven = policyFromDocument(R"({"DisableFileScan": 7, "HeartbeatMinutes": 30})");
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->DisableFileScan, std::optional<bool>(false));
  EXPECT_EQ(seven->HeartbeatMinutes, 30);

  const auto large = policyFromDocument(R"({"FullScanMinutes": 18446744073709551615})");
  ASSERT_TRUE(large);
  EXPECT_EQ(large->FullScanMinutes, 10080);

  // The names differ only in case, so they are one repeated member and the later one wins.
  const auto later = policyFromDocument(R"({"GROUP": "first", "group": "second"})");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->Group, "second");
}

TEST(PolicyDocument, NotAnObjectIsAnError) {
  for (const char* text : {"", "[]", R"("ServerURL")", "{", R"({"a": 1,})"}) {
    const auto policy = policyFromDocument(text);
    ASSERT_FALSE(policy) << text;
    // A decoding failure must stay distinct from a policy that merely has no values.
    EXPECT_NE(policy.error().text(), "registry key present but empty") << text;
  }
}

TEST(PolicyDocument, WithoutTokenKeepsTheRestAsRead) {
  // Both spellings of the token go, in one pass. The other members keep their order and values,
  // but the layout becomes the writer's indented one.
  EXPECT_EQ(withoutPolicyToken(R"({"ServerURL": "https://x", "enrollmenttoken": "a",
      "HeartbeatMinutes": 10, "EnrollmentToken": "b", "ExcludePaths": ["C:\\a"]})"),
            "{\n"
            "  \"ServerURL\": \"https://x\",\n"
            "  \"HeartbeatMinutes\": 10,\n"
            "  \"ExcludePaths\": [\n"
            "    \"C:\\\\a\"\n"
            "  ]\n"
            "}\n");
  // A token member is removed even when its value is null, leaving an empty object.
  EXPECT_EQ(withoutPolicyToken(R"({"EnrollmentToken": null})"), "{}\n");
  // null decodes as an empty object and so has no token to remove; the last two texts fail in the
  // decoder. Both end as nullopt.
  for (const char* unchanged : {R"({"ServerURL": "https://x"})", "{}", "null", "[1]", "{"}) {
    EXPECT_EQ(withoutPolicyToken(unchanged), std::nullopt) << unchanged;
  }
}

}  // namespace
}  // namespace tarnview::config
