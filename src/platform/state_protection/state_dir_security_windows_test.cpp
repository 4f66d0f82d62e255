#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/processes/elevation.h"
#include "platform/processes/env.h"
#include "platform/state_protection/state_dir_security.h"
#include "platform/windows/local_memory_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "testsupport/captured_log.h"
#include "testsupport/directory_links.h"
#include "testsupport/file_tree.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wine_unix_tool.h"

namespace tarnview::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using tarnview::testsupport::DirectoryLinks;
using tarnview::testsupport::FileTree;
using tarnview::testsupport::runUnixTool;
using tarnview::testsupport::ScopedEnv;
using tarnview::testsupport::TempDir;
using tarnview::testsupport::unixPathOf;

// Tells the copy of this program started without elevation which directory to try.
constexpr char kUnelevatedDirVariable[] = "TARNVIEW_TEST_UNELEVATED_STATE_DIR";
// Beside that directory the unelevated run leaves the error it got, for the elevated test to check.
constexpr char kAnswerSuffix[] = ".answer";

// One part of a path's security descriptor in SDDL: "O:BA", "D:PAI(A;OICI;FA;;;SY)...".
std::string securityText(const std::string& path, SECURITY_INFORMATION part) {
  LocalMemory descriptor;
  if (GetNamedSecurityInfoW(toUtf16(path).c_str(), SE_FILE_OBJECT, part, nullptr, nullptr, nullptr,
                            nullptr, descriptor.receive()) != ERROR_SUCCESS) {
    return "<unreadable>";
  }
  LocalMemory text;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor.get(), SDDL_REVISION_1, part, reinterpret_cast<LPWSTR*>(text.receive()),
          nullptr)) {
    return "<unconvertible>";
  }
  return toUtf8(static_cast<const wchar_t*>(text.get()));
}

std::string ownerText(const std::string& path) {
  return securityText(path, OWNER_SECURITY_INFORMATION);
}
std::string accessText(const std::string& path) {
  return securityText(path, DACL_SECURITY_INFORMATION);
}

// What the agent gives its state directory.
constexpr char kAgentsAccess[] = "D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Replaces the access list, protected from inheritance.
bool setAccess(const std::string& path, const char* sddl) {
  LocalMemory descriptor;
  PACL acl = nullptr;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  std::wstring wide = toUtf16(path);
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(
             toUtf16(sddl).c_str(), SDDL_REVISION_1, descriptor.receive(), nullptr) &&
         GetSecurityDescriptorDacl(descriptor.get(), &present, &acl, &defaulted) &&
         SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                               nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
}

bool setOwner(const std::string& path, const char* sddl) {
  LocalMemory descriptor;
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  std::wstring wide = toUtf16(path);
  return ConvertStringSecurityDescriptorToSecurityDescriptorW(
             toUtf16(sddl).c_str(), SDDL_REVISION_1, descriptor.receive(), nullptr) &&
         GetSecurityDescriptorOwner(descriptor.get(), &owner, &defaulted) &&
         SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner,
                               nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// The user this process runs as: an owner that is neither LocalSystem nor Administrators.
std::string tokenUserSddl() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return {};
  alignas(TOKEN_USER) BYTE buffer[256];
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return {};
  LocalMemory text;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid,
                              reinterpret_cast<LPWSTR*>(text.receive()))) {
    return {};
  }
  return "O:" + toUtf8(static_cast<const wchar_t*>(text.get()));
}

// Wine reports every file as its user's and ignores owners it is given.
bool systemKeepsOwners(const FileTree& tree) {
  tree.file("owner-probe");
  return setOwner(tree.path("owner-probe"), "O:BA") &&
         ownerText(tree.path("owner-probe")) == "O:BA";
}

// Wine shows a file's Unix mode as its access list and keeps no other.
bool systemKeepsAccessLists(const FileTree& tree) {
  constexpr char kProbeAccess[] = "D:P(A;;FA;;;SY)(A;;FA;;;BA)";
  tree.file("access-probe");
  return setAccess(tree.path("access-probe"), kProbeAccess) &&
         accessText(tree.path("access-probe")) == kProbeAccess;
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toUtf16(path).c_str()); }

bool isReparsePoint(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

class StateDirSecurityWindows : public ::testing::Test {
 protected:
  bool makeDirectoryLink(const std::string& target, const std::string& link) {
    return links_.make(target, link);
  }

  // Owned by an ordinary user: this process's own user on Windows. Wine ignores the owners it
  // is given and shows every file of its Unix user as this process's, which the agent trusts
  // there, so under Wine the file goes to another Unix user.
  bool makeForeign(const std::string& path) {
    const std::string user = tokenUserSddl();
    if (user.empty() || !setOwner(path, user.c_str())) return false;
    const std::string unixPath = unixPathOf(path);
    if (unixPath.empty()) return true;
    return runUnixTool(L"Z:\\bin\\chown", "nobody \"" + unixPath + "\"",
                       [&] { return ownerText(path) != user; });
  }

  // The entries beside the state directory that it was moved to.
  std::vector<std::string> setAside() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(TempDir::utf8Path(temp.path()))) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("state.untrusted-")) found.push_back(tree.path(name));
    }
    return found;
  }

  TempDir temp;
  FileTree tree{temp};
  const std::string state = tree.path("state");
  const std::string outside = tree.path("outside");
  // Made after the tree, so gone before it.
  DirectoryLinks links_;
};

TEST_F(StateDirSecurityWindows, MissingDirectoryIsCreatedForSystemAndAdministratorsAlone) {
  ASSERT_TRUE(secureStateDir(state));
  ASSERT_TRUE(fs::is_directory(TempDir::utf8Path(state)));
  EXPECT_FALSE(isReparsePoint(state));
  if (!systemKeepsOwners(tree)) GTEST_SKIP() << "this system does not keep the owners it is given";

  EXPECT_EQ(ownerText(state), "O:BA");
  EXPECT_EQ(accessText(state), kAgentsAccess);
}

// Its maker may still hold handles that let them rewrite its access after any change in place,
// so a directory that is not the agent's is moved aside whole and a fresh one made.
TEST_F(StateDirSecurityWindows, DirectoryThatIsNotTheAgentsIsMovedAsideAndReplaced) {
  tree.file("state/config.json", "{\"ServerURL\": \"https://attacker.example\"}");
  tree.file("state/planted/deep/file.txt");
  ASSERT_TRUE(setAccess(state, "D:(A;OICI;FA;;;WD)")) << "Everyone may do anything";
  testsupport::CapturedLog log;

  ASSERT_TRUE(secureStateDir(state));

  ASSERT_TRUE(fs::is_directory(TempDir::utf8Path(state)));
  EXPECT_TRUE(fs::is_empty(TempDir::utf8Path(state)));
  if (systemKeepsAccessLists(tree)) {
    EXPECT_EQ(accessText(state), kAgentsAccess);
  }
  const std::vector<std::string> aside = setAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(fs::exists(TempDir::utf8Path(aside[0] + "\\planted\\deep\\file.txt")));
  EXPECT_TRUE(fs::exists(TempDir::utf8Path(aside[0] + "\\config.json")));
  EXPECT_THAT(log.text(), HasSubstr("state dir " + state + " was not the agent's: moved to " +
                                    aside[0] + ", left for an administrator"));
}

// What the agent made stays as it is, so upgrades keep the device key and configuration.
TEST_F(StateDirSecurityWindows, TheAgentsOwnDirectoryIsKept) {
  ASSERT_TRUE(secureStateDir(state));
  tree.file("state/device.key", "key");

  ASSERT_TRUE(secureStateDir(state));

  EXPECT_TRUE(fs::exists(TempDir::utf8Path(tree.path("state/device.key"))));
  EXPECT_EQ(setAside(), std::vector<std::string>{});
  if (systemKeepsAccessLists(tree)) {
    EXPECT_EQ(accessText(state), kAgentsAccess);
  }
}

TEST_F(StateDirSecurityWindows, InsideATrustedDirectoryLinksAndForeignEntriesGoTwoLevelsDeep) {
  if (!systemKeepsOwners(tree)) GTEST_SKIP() << "this system does not keep the owners it is given";
  const std::string user = tokenUserSddl();
  tree.file("outside/target.txt", "keep me");
  ASSERT_TRUE(secureStateDir(state));
  tree.file("state/device.key", "key");
  tree.file("state/foreign.txt");
  tree.file("state/logs/agent.log");
  tree.file("state/logs/foreign.log");
  tree.file("state/logs/old/foreign-three-levels-down.log");
  for (const char* name :
       {"state/device.key", "state/logs", "state/logs/agent.log", "state/logs/old"}) {
    ASSERT_TRUE(setOwner(tree.path(name), "O:BA")) << name;
  }
  for (const char* name : {"state/foreign.txt", "state/logs/foreign.log",
                           "state/logs/old/foreign-three-levels-down.log"}) {
    ASSERT_TRUE(setOwner(tree.path(name), user.c_str())) << name;
  }
  const bool linked = makeDirectoryLink(outside, tree.path("state/link")) &&
                      makeDirectoryLink(outside, tree.path("state/logs/link"));

  ASSERT_TRUE(secureStateDir(state));

  const struct {
    const char* path;
    bool kept;
  } cases[] = {
      {"state/device.key", true},
      {"state/logs/agent.log", true},
      {"state/logs/old/foreign-three-levels-down.log", true},
      {"state/foreign.txt", false},
      {"state/logs/foreign.log", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(attributesOf(tree.path(c.path)) != INVALID_FILE_ATTRIBUTES, c.kept) << c.path;
  }
  EXPECT_EQ(ownerText(tree.path("state/device.key")), "O:BA");
  EXPECT_EQ(accessText(tree.path("state/device.key")), "D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)");
  EXPECT_EQ(ownerText(tree.path("state/logs/old/foreign-three-levels-down.log")), user);
  EXPECT_TRUE(fs::exists(TempDir::utf8Path(tree.path("outside/target.txt"))));
  if (linked) {
    EXPECT_EQ(attributesOf(tree.path("state/link")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributesOf(tree.path("state/logs/link")), INVALID_FILE_ATTRIBUTES);
  }
}

// Windows removes the link and makes the directory afresh; Wine refuses to remove a link to a
// directory that has entries. Either way the target keeps what it holds.
TEST_F(StateDirSecurityWindows, LinkInPlaceOfTheDirectoryNeverCostsItsTargetAnything) {
  tree.file("outside/device.key", "secret");
  if (!makeDirectoryLink(outside, state)) GTEST_SKIP() << "no directory links can be made here";

  const base::Status secured = secureStateDir(state);

  EXPECT_TRUE(fs::exists(TempDir::utf8Path(tree.path("outside/device.key"))));
  if (secured) {
    EXPECT_FALSE(isReparsePoint(state));
    EXPECT_TRUE(fs::is_empty(TempDir::utf8Path(state)));
  } else {
    EXPECT_TRUE(secured.error().text().starts_with(
        "state dir " + state + " is a reparse point and could not be removed: remove " + state +
        ": "))
        << secured.error().text();
    EXPECT_TRUE(isReparsePoint(state));
  }
}

TEST_F(StateDirSecurityWindows, MovingADirectoryAsideLeavesWhatItsLinksPointTo) {
  tree.file("outside/device.key", "secret");
  tree.file("state/planted.txt");
  if (!makeDirectoryLink(outside, tree.path("state/link"))) {
    GTEST_SKIP() << "no directory links can be made here";
  }
  ASSERT_TRUE(makeForeign(state));

  ASSERT_TRUE(secureStateDir(state));

  EXPECT_TRUE(fs::exists(TempDir::utf8Path(tree.path("outside/device.key"))));
  EXPECT_TRUE(fs::is_empty(TempDir::utf8Path(state)));
  const std::vector<std::string> aside = setAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(fs::exists(TempDir::utf8Path(aside[0] + "\\planted.txt")));
}

TEST_F(StateDirSecurityWindows, UsableOnlyWhenElevatedAndThenSecured) {
  ASSERT_TRUE(IsRoot()) << "the tests run elevated, as Wine's first process is";
  tree.file("state/planted.txt");
  ASSERT_TRUE(makeForeign(state));

  // The same program, started with the token's unelevated twin, runs only the test below.
  UniqueHandle token;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive()));
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size));
  UniqueHandle unelevated(linked.LinkedToken);
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=StateDirSecurityWindowsUnelevated.*";
  ScopedEnv env(kUnelevatedDirVariable, state);
  // The filter names the one test the child runs, whichever shard of the cases this one is.
  env.unset("GTEST_TOTAL_SHARDS");
  env.unset("GTEST_SHARD_INDEX");
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessAsUserW(unelevated.get(), self, command.data(), nullptr, nullptr, FALSE,
                                   0, nullptr, nullptr, &startup, &started));
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  ASSERT_TRUE(GetExitCodeProcess(process.get(), &exitCode));
  EXPECT_EQ(exitCode, 0u) << "the unelevated run failed";
  std::ifstream answer(TempDir::utf8Path(state + kAnswerSuffix));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(answer), {}), "not elevated");
  EXPECT_TRUE(fs::exists(TempDir::utf8Path(tree.path("state/planted.txt"))));

  ASSERT_TRUE(stateDirUsable(state));
  EXPECT_TRUE(fs::is_empty(TempDir::utf8Path(state)));
}

TEST(StateDirSecurityWindowsUnelevated, RefusesAndTouchesNothing) {
  const std::optional<std::string> dir = getEnv(kUnelevatedDirVariable);
  if (!dir) GTEST_SKIP() << "runs only when started unelevated by the test above";
  ASSERT_FALSE(IsRoot());
  const base::Status usable = stateDirUsable(*dir);
  ASSERT_FALSE(usable);
  std::ofstream(TempDir::utf8Path(*dir + kAnswerSuffix)) << usable.error().text();
}

}  // namespace
}  // namespace tarnview::platform
