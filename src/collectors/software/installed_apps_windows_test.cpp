#include <gtest/gtest.h>

#include <random>

#include "collectors/software/installed_apps.h"
#include "platform/windows/registry.h"

namespace tarnview::collectors {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;

constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kUninstall32 =
    "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Uninstall entries the test writes into its own Wine prefix, in the machine's two views and
// in user hives, removed afterwards. Names carry a random tag so that the entries the prefix
// holds anyway can be told apart.
class InstalledAppsWindows : public ::testing::Test {
 protected:
  InstalledAppsWindows() : tag_(std::to_string(std::random_device()())) {}
  ~InstalledAppsWindows() override {
    for (const auto& [root, key] : created_) (void)platform::deleteRegistryTree(root, key);
  }

  // A subkey of an uninstall key, remembered for clean-up.
  RegistryKey entry(RegistryRoot root, const std::string& uninstallKey, const std::string& id) {
    const std::string path = uninstallKey + "\\TarnviewTest-" + tag_ + "-" + id;
    created_.emplace_back(root, path);
    auto key = RegistryKey::create(root, path);
    if (!key) throw std::runtime_error(key.error().text());
    return std::move(*key);
  }

  // A user hive of the test's own: HKEY_USERS\<sid>, removed whole afterwards.
  std::string hive(const std::string& name) {
    const std::string sid = "S-1-5-21-" + tag_ + "-" + name;
    created_.emplace_back(RegistryRoot::Users, sid);
    return sid;
  }

  std::string named(const std::string& name) const { return name + " " + tag_; }

  // The entries this test wrote, as "scope|name|version|location".
  std::vector<std::string> ours(const std::vector<InstalledApp>& apps) const {
    std::vector<std::string> lines;
    for (const InstalledApp& app : apps) {
      const std::string fields = app.DisplayName + app.Version + app.Location;
      if (fields.find(tag_) == std::string::npos) continue;
      lines.push_back(app.Scope + "|" + app.DisplayName + "|" + app.Version + "|" + app.Location);
    }
    return lines;
  }

  std::string tag_;
  std::vector<std::pair<RegistryRoot, std::string>> created_;
};

TEST_F(InstalledAppsWindows, ReadsBothMachineViewsAndEveryUserHiveOncePerScope) {
  {
    RegistryKey app = entry(RegistryRoot::LocalMachine, kUninstall, "lmstudio");
    ASSERT_TRUE(app.setString("DisplayName", "  " + named("LM Studio") + " "));
    ASSERT_TRUE(app.setString("DisplayVersion", "0.3.5"));
    ASSERT_TRUE(app.setExpandString("InstallLocation", "%ProgramFiles%\\LM Studio"));
  }
  {
    RegistryKey again = entry(RegistryRoot::LocalMachine, kUninstall32, "lmstudio32");
    ASSERT_TRUE(again.setString("DisplayName", named("LM Studio")));
    ASSERT_TRUE(again.setString("DisplayVersion", "0.2.0"));
  }
  {
    RegistryKey old = entry(RegistryRoot::LocalMachine, kUninstall32, "gpt4all");
    ASSERT_TRUE(old.setString("DisplayName", named("GPT4All")));
    ASSERT_TRUE(old.setDWord("DisplayVersion", 3));  // a number is no text
    ASSERT_TRUE(old.setDWord("InstallLocation", 1));
  }
  const std::string alice = hive("1001");
  const std::string bob = hive("1002");
  for (const std::string& sid : {alice, bob}) {
    RegistryKey user = entry(RegistryRoot::Users, sid + "\\" + kUninstall, "lmstudio");
    ASSERT_TRUE(user.setString("DisplayName", named("LM Studio")));
    ASSERT_TRUE(user.setString("InstallLocation", "C:\\Users\\" + sid + "\\LM Studio"));
  }

  EXPECT_EQ(ours(InstalledApps({})),
            (std::vector<std::string>{
                "machine|" + named("LM Studio") + "|0.3.5|%ProgramFiles%\\LM Studio",
                "machine|" + named("GPT4All") + "||",
                "user|" + named("LM Studio") + "||C:\\Users\\" + alice + "\\LM Studio",
            }));
}

TEST_F(InstalledAppsWindows, PassesOverNamelessEntriesAndHivesThatAreNoUsers) {
  {
    RegistryKey blank = entry(RegistryRoot::LocalMachine, kUninstall, "blank");
    ASSERT_TRUE(blank.setString("DisplayName", "   "));
    ASSERT_TRUE(blank.setString("DisplayVersion", named("blank")));
    RegistryKey missing = entry(RegistryRoot::LocalMachine, kUninstall, "missing");
    ASSERT_TRUE(missing.setString("DisplayVersion", named("missing")));
    RegistryKey wrongType = entry(RegistryRoot::LocalMachine, kUninstall, "number");
    ASSERT_TRUE(wrongType.setDWord("DisplayName", 7));
    ASSERT_TRUE(wrongType.setString("DisplayVersion", named("number")));
  }
  const std::string classes = hive("1003_Classes");
  RegistryKey notAUser = entry(RegistryRoot::Users, classes + "\\" + kUninstall, "jan");
  ASSERT_TRUE(notAUser.setString("DisplayName", named("Jan")));
  RegistryKey defaults = entry(RegistryRoot::Users, std::string(".DEFAULT\\") + kUninstall, "jan");
  ASSERT_TRUE(defaults.setString("DisplayName", named("Jan")));

  EXPECT_EQ(ours(InstalledApps({})), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarnview::collectors
