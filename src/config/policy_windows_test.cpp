/*
 * Checks readPolicy and clearPolicyToken on keys under HKEY_LOCAL_MACHINE, so the tests need the
 * right to create keys there. Each test works on its own randomly numbered subkey, which doesn't
 * exist until created() is called and is deleted by the fixture's destructor.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "config/policy.h"
#include "platform/windows/registry.h"

namespace tarnview::config {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;

class PolicyWindows : public ::testing::Test {
 protected:
  PolicyWindows()
      : subkey_("SOFTWARE\\TarnviewPolicyTest-" + std::to_string(std::random_device()())) {}
  ~PolicyWindows() override {
    (void)platform::deleteRegistryTree(RegistryRoot::LocalMachine, subkey_);
  }

  RegistryKey created() {
    auto key = RegistryKey::create(RegistryRoot::LocalMachine, subkey_);
    EXPECT_TRUE(key) << key.error().text();
    return std::move(*key);
  }

  std::string subkey_;
};

TEST_F(PolicyWindows, TheMachineKey) {
  EXPECT_EQ(defaultPolicyLocation(), "SOFTWARE\\Brindlework\\Tarnview");
}

TEST_F(PolicyWindows, ReadsEachValueWithItsRegistryTypes) {
  {
    RegistryKey key = created();
    // The expected ServerURL keeps its percent signs: an expandable string is read without filling
    // in the variable.
    ASSERT_TRUE(key.setExpandString("ServerURL", "https://%COMPUTERNAME%.example"));
    ASSERT_TRUE(key.setString("EnrollmentToken", "tok"));
    ASSERT_TRUE(key.setString("Group", "lab"));
    // This number needs 33 bits. The expected 1440 shows that it is capped as a whole; cut to its
    // low 32 bits it would be 0.
    ASSERT_TRUE(key.setQWord("HeartbeatMinutes", 0x100000000u));
    ASSERT_TRUE(key.setDWord("FullScanMinutes", 720));
    ASSERT_TRUE(key.setQWord("DisableFileScan", 1));
    ASSERT_TRUE(key.setStrings("ExcludePaths", {"C:\\a", "D:\\b"}));
    ASSERT_TRUE(key.setString("ProxyURL", "http://p:3128"));
  }
  const auto policy = readPolicy(subkey_);
  ASSERT_TRUE(policy) << policy.error().text();
  Config expected;
  expected.ServerURL = "https://%COMPUTERNAME%.example";
  expected.EnrollmentToken = "tok";
  expected.Group = "lab";
  expected.HeartbeatMinutes = 1440;
  expected.FullScanMinutes = 720;
  expected.DisableFileScan = true;
  expected.ExcludePaths = {"C:\\a", "D:\\b"};
  expected.ProxyURL = "http://p:3128";
  EXPECT_EQ(*policy, expected);
}

TEST_F(PolicyWindows, ValuesOfAnotherTypeAreSkipped) {
  {
    RegistryKey key = created();
    // These four names are known, but each value has a type that isn't accepted for it: a number
    // for text, text for a number, binary for a flag and a single string for a list.
    ASSERT_TRUE(key.setDWord("ServerURL", 1));
    ASSERT_TRUE(key.setString("HeartbeatMinutes", "30"));
    ASSERT_TRUE(key.setBinary("DisableFileScan", std::string("\x01\0\0\0", 4)));
    ASSERT_TRUE(key.setString("ExcludePaths", "C:\\a"));
  }
  const auto skipped = readPolicy(subkey_);
  ASSERT_FALSE(skipped);
  // With all four skipped nothing is left, which is an error and not an empty Config.
  EXPECT_EQ(skipped.error().text(), "registry key present but empty");

  // The same name now gets a number in place of the binary value. An explicit 0 counts as a
  // setting, so the policy is found and the flag holds false instead of being unset.
  ASSERT_TRUE(created().setDWord("DisableFileScan", 0));
  const auto found = readPolicy(subkey_);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->DisableFileScan, std::optional<bool>(false));
}

TEST_F(PolicyWindows, AMissingKeyGivesItsOpeningError) {
  const auto policy = readPolicy(subkey_);
  ASSERT_FALSE(policy);
  EXPECT_THAT(policy.error().text(),
              ::testing::StartsWith("open registry key HKLM\\" + subkey_ + ": "));
  // Clearing must not create the key it fails to find, so opening it afterwards still has to fail.
  clearPolicyToken(subkey_);
  EXPECT_FALSE(platform::RegistryKey::open(RegistryRoot::LocalMachine, subkey_,
                                           platform::RegistryAccess::QueryValues));
}

TEST_F(PolicyWindows, ClearingDeletesOnlyTheToken) {
  {
    RegistryKey key = created();
    ASSERT_TRUE(key.setString("EnrollmentToken", "tok"));
    ASSERT_TRUE(key.setString("Group", "lab"));
  }
  clearPolicyToken(subkey_);
  // The second call finds no token and must leave Group alone.
  clearPolicyToken(subkey_);
  const auto policy = readPolicy(subkey_);
  ASSERT_TRUE(policy);
  EXPECT_EQ(policy->EnrollmentToken, "");
  EXPECT_EQ(policy->Group, "lab");
}

}  // namespace
}  // namespace tarnview::config
