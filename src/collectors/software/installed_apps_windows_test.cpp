#include "collectors/software/installed_apps_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <random>

#include "collectors/software/installed_apps.h"
#include "platform/files/system32.h"
#include "platform/windows/registry.h"
#include "platform/windows/utf16_windows.h"
#include "testsupport/captured_log.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

using platform::RegistryAccess;
using platform::RegistryKey;
using platform::RegistryRoot;
using ::testing::HasSubstr;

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

  // The subkey of HKEY_USERS that HKEY_CURRENT_USER, the test's own hive, is: the one where a
  // key written through HKEY_CURRENT_USER shows.
  std::string currentUserHive() const {
    const std::string marker = "Software\\TarnviewTest-" + tag_;
    const std::wstring wideMarker = platform::toUtf16(marker);
    const DWORD one = 1;
    // Creates the key as well as the value.
    if (RegSetKeyValueW(HKEY_CURRENT_USER, wideMarker.c_str(), L"Marker", REG_DWORD, &one,
                        sizeof one) != ERROR_SUCCESS) {
      return {};
    }
    std::string found;
    auto users = RegistryKey::open(RegistryRoot::Users, "", RegistryAccess::ListSubkeys);
    for (const std::string& hive : users ? users->subkeyNames() : std::vector<std::string>{}) {
      if (RegistryKey::open(RegistryRoot::Users, hive + "\\" + marker,
                            RegistryAccess::QueryValues)) {
        found = hive;
      }
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, wideMarker.c_str());
    return found;
  }

  // One section of a .reg file: a subkey of HKEY_CURRENT_USER's uninstall key with text values
  // (no quotes or backslashes in them), removed afterwards through `hive`.
  std::string userSection(const std::string& hive, const std::string& id,
                          const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string subkey = std::string(kUninstall) + "\\TarnviewTest-" + tag_ + "-" + id;
    created_.emplace_back(RegistryRoot::Users, hive + "\\" + subkey);
    std::string text = "\r\n[HKEY_CURRENT_USER\\" + subkey + "]\r\n";
    for (const auto& [name, value] : values) text += "\"" + name + "\"=\"" + value + "\"\r\n";
    return text;
  }

  // Imports the sections the way a user can fill their own hive, with reg.exe.
  static void import(const std::string& sections) {
    testsupport::TempDir dir;
    const std::string file = dir.path("entries.reg");
    const std::wstring text =
        L"\xFEFF" + platform::toUtf16("Windows Registry Editor Version 5.00\r\n" + sections);
    std::ofstream(testsupport::TempDir::utf8Path(file), std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()),
               static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
    const auto imported = testsupport::runProgram(platform::system32("reg.exe"), {"import", file});
    ASSERT_TRUE(imported) << imported.error().text();
    ASSERT_EQ(imported->exitCode, 0) << imported->out << imported->err;
  }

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

// A user who fills their own hive with entries gets the first of them read and the rest counted.
TEST_F(InstalledAppsWindows, ReadsTheFirstEntriesOfAKeyAndLogsHowManyWereLeft) {
  const std::string hive = currentUserHive();
  ASSERT_FALSE(hive.empty()) << "HKEY_CURRENT_USER shows under no subkey of HKEY_USERS";
  std::string sections;
  for (int id = 10; id < 50; ++id) {
    sections += userSection(hive, std::to_string(id),
                            {{"DisplayName", named("App " + std::to_string(id))}});
  }
  ASSERT_NO_FATAL_FAILURE(import(sections));

  // Ours among the first 30 entries the registry lists, as the inventory should give them.
  const std::string uninstall = hive + "\\" + kUninstall;
  auto key = RegistryKey::open(RegistryRoot::Users, uninstall, RegistryAccess::ListSubkeys);
  ASSERT_TRUE(key) << key.error().text();
  const std::size_t total = key->subkeyCount().value_or(0);
  ASSERT_GE(total, 40u);
  std::vector<std::string> expected;
  const std::string prefix = "TarnviewTest-" + tag_ + "-";
  for (const std::string& name : key->subkeyNames(30)) {
    if (name.starts_with(prefix)) {
      expected.push_back("user|" + named("App " + name.substr(prefix.size())) + "||");
    }
  }
  ASSERT_FALSE(expected.empty());

  testsupport::CapturedLog log;
  EXPECT_EQ(ours(installedAppsWithin(
                {.entriesPerMachineKey = 5000, .entriesPerUserKey = 30, .valueBytes = 64 << 10, .textBytes = 32 << 20})),
            expected);
  EXPECT_THAT(log.text(), HasSubstr("installed applications cut at HKU\\" + uninstall + ": " +
                                    std::to_string(total) + " entries; " +
                                    std::to_string(total - 30) + " past the first 30 not read\n"));
}

// Values over the limit are never read, the largest a path can take still is; once the text
// budget is spent nothing more is read, and the machine's entries come before the users'.
TEST_F(InstalledAppsWindows, LeavesLargeValuesAndWhatComesAfterTheTextBudgetUnread) {
  const std::string hive = currentUserHive();
  ASSERT_FALSE(hive.empty()) << "HKEY_CURRENT_USER shows under no subkey of HKEY_USERS";
  const std::string longestPath(32767, 'L');  // 64 KiB stored, with the terminator
  ASSERT_NO_FATAL_FAILURE(
      import(userSection(hive, "huge", {{"DisplayName", std::string(1 << 19, 'h')}}) +  // 1 MiB
             userSection(hive, "long",
                         {{"DisplayName", named("Long")},
                          {"DisplayVersion", std::string(32768, '9')},
                          {"InstallLocation", longestPath}})));
  // Named to come first in its key: programs name their entries with letters, digits or braces.
  const std::string first = std::string(kUninstall) + "\\!TarnviewTest-" + tag_;
  created_.emplace_back(RegistryRoot::LocalMachine, first);
  {
    auto machine = RegistryKey::create(RegistryRoot::LocalMachine, first);
    ASSERT_TRUE(machine) << machine.error().text();
    ASSERT_TRUE(machine->setString("DisplayName", named("First")));
  }
  const std::string uninstall = hive + "\\" + kUninstall;
  const std::string entries =
      std::to_string(RegistryKey::open(RegistryRoot::Users, uninstall, RegistryAccess::ListSubkeys)
                         ->subkeyCount()
                         .value_or(0)) +
      " entries";
  {
    testsupport::CapturedLog log;
    EXPECT_EQ(ours(InstalledApps({})),
              (std::vector<std::string>{"machine|" + named("First") + "||",
                                        "user|" + named("Long") + "||" + longestPath}));
    EXPECT_THAT(log.text(), HasSubstr("installed applications cut at HKU\\" + uninstall + ": " +
                                      entries + "; 2 values larger than 64.0 KB not read\n"));
  }
  {
    testsupport::CapturedLog log;
    EXPECT_EQ(
        ours(installedAppsWithin({.entriesPerMachineKey = 5000,
                                  .entriesPerUserKey = 5000,
                                  .valueBytes = 64 << 10,
                                  .textBytes = 1})),
        std::vector<std::string>{"machine|" + named("First") + "||"});
    EXPECT_THAT(log.text(), HasSubstr("installed applications cut at HKU\\" + uninstall + ": " +
                                      entries + "; " + entries.substr(0, entries.find(' ')) +
                                      " not read once 1 B of values had been read\n"));
  }
}

}  // namespace
}  // namespace tarnview::collectors
