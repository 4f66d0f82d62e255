/*
 * Exercises StateDirectory against real files in a temporary directory, on Windows and under Wine.
 * A test lays out entries through the fixture's tree, opens the directory, acts on it by entry
 * name, and then checks the outcome by full path with the small helpers at the top, so the result
 * is not judged by the code under test alone. The helpers that make links and change owners start
 * with the Win32 call and turn to a Unix tool where Wine does not carry it out. Error texts are
 * part of what is checked, so rewording one breaks these tests.
 */
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/state_protection/state_directory.h"
#include "platform/windows/local_memory_windows.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/wine_windows.h"
#include "testsupport/directory_links.h"
#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wine_unix_tool.h"

namespace tarnview::platform {
namespace {

using testsupport::DirectoryLinks;
using testsupport::FileTree;
using testsupport::runUnixTool;
using testsupport::TempDir;
using testsupport::unixPathOf;

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(toUtf16(path).c_str()); }
// A link counts by its own presence, since the attributes read are those of the link and not of
// its target. A lookup that fails for another reason, such as denied access, also reads as absent.
bool exists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string contents(const std::string& path) {
  std::ifstream in(TempDir::utf8Path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The owner as a SID string such as "S-1-5-18", or empty when it cannot be read. `owner` points
// into the block held by `descriptor`, which therefore has to live until the conversion is done.
std::string ownerSddl(const std::string& path) {
  LocalMemory descriptor;
  PSID owner = nullptr;
  LocalMemory text;
  if (GetNamedSecurityInfoW(toUtf16(path).c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                            &owner, nullptr, nullptr, nullptr,
                            descriptor.receive()) != ERROR_SUCCESS ||
      !ConvertSidToStringSidW(owner, reinterpret_cast<LPWSTR*>(text.receive()))) {
    return {};
  }
  return toUtf8(static_cast<const wchar_t*>(text.get()));
}

// The SID returned lies inside `buffer`, so the caller must keep the buffer alive and unresized
// while using it. Null when the token cannot be opened or read.
PSID processUser(std::vector<BYTE>& buffer) {
  UniqueHandle token;
  DWORD size = 0;
  // The SID's bytes follow the TOKEN_USER structure in the same buffer. Room for the largest
  // possible SID lets one call suffice, with no first call to ask for the size.
  buffer.resize(sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE);
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive()) ||
      !GetTokenInformation(token.get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()),
                           &size)) {
    return nullptr;
  }
  return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

// Owned by an ordinary user: this process's own, which an elevated agent does not trust. Wine
// ignores the owners it is given and shows its Unix user's files as this process's, so there
// the file goes to another Unix user.
bool makeForeign(const std::string& path) {
  std::vector<BYTE> buffer;
  PSID user = processUser(buffer);
  if (user == nullptr) return false;
  // A named, writable copy, because SetNamedSecurityInfoW takes a non-const string.
  std::wstring wide = toUtf16(path);
  if (SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, user, nullptr,
                            nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::string unixPath = unixPathOf(path);
  // No Unix path means no Wine underneath, and there the owner set above is already the real one.
  if (unixPath.empty()) return true;
  // Taken before chown runs, so that success is judged by the owner Wine reports having changed.
  const std::string before = ownerSddl(path);
  return runUnixTool(L"Z:\\bin\\chown", "nobody \"" + unixPath + "\"",
                     [&] { return ownerSddl(path) != before; });
}

// The quotes keep a path with spaces in one argument of the tool's command line.
std::string quotedUnixPath(const std::string& path) {
  std::string quoted(1, '"');
  quoted += unixPathOf(path);
  quoted += '"';
  return quoted;
}

// Links to files: the system's own where it makes them, under Wine a Unix link, which Wine shows
// as no link at all. Removed as links, never through them.
class FileLinks {
 public:
  FileLinks() = default;
  // A copy would remove the same links a second time.
  FileLinks(const FileLinks&) = delete;
  FileLinks& operator=(const FileLinks&) = delete;
  ~FileLinks() {
    // DeleteFileW on a symbolic link removes the link and leaves its target.
    for (const std::string& link : windowsLinks_) DeleteFileW(toUtf16(link).c_str());
    for (const std::string& link : unixLinks_) {
      runUnixTool(L"Z:\\bin\\rm", quotedUnixPath(link), [&] { return !exists(link); });
    }
  }

  bool make(const std::string& target, const std::string& link) {
    // Success is confirmed by looking at the entry. The exists() test is needed beside the flag
    // test: a missing path gives 0xFFFFFFFF, in which the reparse bit (0x400) is set too.
    if (CreateSymbolicLinkW(toUtf16(link).c_str(), toUtf16(target).c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        (attributesOf(link) & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && exists(link)) {
      windowsLinks_.push_back(link);
      return true;
    }
    if (unixPathOf(target).empty() || unixPathOf(link).empty()) return false;
    // Recorded before the tool runs, so a link that appears although the check failed is still
    // removed by the destructor.
    unixLinks_.push_back(link);
    return runUnixTool(L"Z:\\bin\\ln", "-s " + quotedUnixPath(target) + " " + quotedUnixPath(link),
                       [&] { return exists(link); });
  }

 private:
  std::vector<std::string> windowsLinks_;
  std::vector<std::string> unixLinks_;
};

// Members are built in the order declared: the tree needs `temp`, and the two paths need the tree.
// The paths are mere strings at first; a test creates the directories it wants.
class StateDirectoryWindows : public ::testing::Test {
 protected:
  TempDir temp;
  FileTree tree{temp};
  const std::string state = tree.path("state");
  const std::string outside = tree.path("outside");
  // Made after the tree, so gone before it.
  DirectoryLinks directoryLinks;
  FileLinks fileLinks;
};

TEST_F(StateDirectoryWindows, LinksInPlaceOfDirectoriesAreRefusedAndTheirTargetsLeftAlone) {
  tree.file("outside/device.key", "secret");
  tree.dir("state");
  if (!directoryLinks.make(outside, tree.path("linked-state")) ||
      !directoryLinks.make(outside, tree.path("state/logs"))) {
    GTEST_SKIP() << "no directory links can be made here";
  }

  const base::Result<StateDirectory> linked = StateDirectory::open(tree.path("linked-state"));
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().text(),
            "open " + tree.path("linked-state") + ": a link or reparse point");

  // Here the state directory itself is real and opens; the link is one level down, at the name of
  // a subdirectory.
  base::Result<StateDirectory> directory = StateDirectory::open(state);
  ASSERT_TRUE(directory) << directory.error().text();
  const base::Result<StateDirectory> logs = directory->openOrMakeDirectory("logs", 0700);
  ASSERT_FALSE(logs);
  EXPECT_EQ(logs.error().text(), "open " + tree.path("state/logs") + ": a link or reparse point");
  // stat describes the link itself. Had it followed the link, the kind would be that of the
  // directory outside.
  const base::Result<FileInfo> info = directory->stat("logs");
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->kind, FileKind::Link);
  EXPECT_EQ(contents(tree.path("outside/device.key")), "secret");
}

TEST_F(StateDirectoryWindows, LinkAtAFilesNameIsRefusedInEveryModeAndItsTargetLeftAlone) {
  tree.file("outside/target.json", "theirs");
  tree.dir("state");
  if (!fileLinks.make(tree.path("outside/target.json"), tree.path("state/status.json"))) {
    GTEST_SKIP() << "no file links can be made here";
  }
  base::Result<StateDirectory> directory = StateDirectory::open(state);
  ASSERT_TRUE(directory) << directory.error().text();

  // Following the link would do different harm in each mode: Read would hand out the target's
  // text, Truncate would empty it, and Append could add to it. The target is compared once after
  // the loop, which covers the three.
  for (const OpenMode mode : {OpenMode::Read, OpenMode::Truncate, OpenMode::Append}) {
    base::Result<File> file = directory->openFile("status.json", mode);
    ASSERT_FALSE(file) << static_cast<int>(mode);
    EXPECT_EQ(file.error().text(),
              "open " + tree.path("state/status.json") + ": a link or reparse point");
  }
  EXPECT_EQ(contents(tree.path("outside/target.json")), "theirs");
  const base::Result<FileInfo> info = directory->stat("status.json");
  ASSERT_TRUE(info) << info.error().text();
  EXPECT_EQ(info->kind, FileKind::Link);
}

TEST_F(StateDirectoryWindows, EntriesOfAnotherOwnerAreRefused) {
  tree.file("state/planted.json", "{}");
  tree.file("foreign/status.json", "{}");
  ASSERT_TRUE(makeForeign(tree.path("state/planted.json")));
  // The directory alone changes hands; the file in it keeps its owner, so the refusal below must
  // come from the directory.
  ASSERT_TRUE(makeForeign(tree.path("foreign")));

  const base::Result<StateDirectory> foreign = StateDirectory::open(tree.path("foreign"));
  ASSERT_FALSE(foreign);
  // Just the start is compared, as the owner named after it differs between machines.
  EXPECT_TRUE(foreign.error().text().starts_with("open " + tree.path("foreign") + ": owned by "))
      << foreign.error().text();

  base::Result<StateDirectory> directory = StateDirectory::open(state);
  ASSERT_TRUE(directory) << directory.error().text();
  // Truncate makes the order of steps visible: if the file were emptied before its owner was
  // checked, the "{}" expected below would be gone.
  const base::Result<File> planted = directory->openFile("planted.json", OpenMode::Truncate);
  ASSERT_FALSE(planted);
  EXPECT_TRUE(
      planted.error().text().starts_with("open " + tree.path("state/planted.json") + ": owned by "))
      << planted.error().text();
  EXPECT_EQ(contents(tree.path("state/planted.json")), "{}");
}

TEST_F(StateDirectoryWindows, HeldDirectoryIsStillTheOneUsedAfterItsPathMovedAway) {
  tree.file("state/old.json", "old");
  base::Result<StateDirectory> directory = StateDirectory::open(state);
  ASSERT_TRUE(directory) << directory.error().text();
  const std::string moved = tree.path("moved");
  // Moving a directory that is held open works only if the handle shares delete access, so this
  // step also depends on how StateDirectory opens it.
  ASSERT_TRUE(MoveFileW(toUtf16(state).c_str(), toUtf16(moved).c_str())) << GetLastError();
  // Whoever moved it puts a directory of their own at the old name.
  tree.dir("state");

  base::Result<File> file = directory->openFile("new.json.tmp", OpenMode::Truncate);
  ASSERT_TRUE(file) << file.error().text();
  ASSERT_TRUE(file->writeAll("new"));
  // Closed before the rename, which an open handle without delete sharing would block.
  ASSERT_TRUE(file->close());
  ASSERT_TRUE(directory->openOrMakeDirectory("logs", 0700));
  // Both results are kept and judged further down, because Windows and Wine are expected to
  // differ.
  const base::Status renamed = directory->rename("new.json.tmp", "new.json");
  const base::Status removed = directory->remove("old.json");

  EXPECT_NE(attributesOf(tree.path("moved/logs")) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  if (runningUnderWine()) {
    // Wine renames and deletes by the path a file was opened by, which the move took away:
    // both fail, and nothing is lost.
    EXPECT_FALSE(renamed);
    EXPECT_FALSE(removed);
    EXPECT_EQ(contents(tree.path("moved/new.json.tmp")), "new");
    EXPECT_EQ(contents(tree.path("moved/old.json")), "old");
  } else {
    EXPECT_TRUE(renamed) << renamed.error().text();
    EXPECT_TRUE(removed) << removed.error().text();
    EXPECT_EQ(contents(tree.path("moved/new.json")), "new");
    EXPECT_FALSE(exists(tree.path("moved/new.json.tmp")));
    EXPECT_FALSE(exists(tree.path("moved/old.json")));
  }
  // The new directory at the old path stays empty, which shows that none of the calls went back to
  // the path.
  EXPECT_TRUE(std::filesystem::is_empty(TempDir::utf8Path(state)));
}

TEST_F(StateDirectoryWindows, ReadOnlyFilesAreReplacedAndRemoved) {
  tree.dir("state");
  base::Result<StateDirectory> directory = StateDirectory::open(state);
  ASSERT_TRUE(directory) << directory.error().text();
  // The first element fixes the pair type for the braced second one. Mode 0400 has no write bit
  // and becomes the read-only attribute, yet the handle that created the file can still write its
  // bytes.
  for (const auto& [name, bytes] : {std::pair{"device.key", "old"}, {"device.key.tmp", "new"}}) {
    base::Result<File> file = directory->openFile(name, OpenMode::Truncate, 0400);
    ASSERT_TRUE(file) << file.error().text();
    ASSERT_TRUE(file->writeAll(bytes));
  }
  // Without the attribute on the file to be replaced, the rename would prove nothing, hence an
  // assertion.
  ASSERT_NE(attributesOf(tree.path("state/device.key")) & FILE_ATTRIBUTE_READONLY, 0u);

  // Windows by default refuses to replace or delete a read-only file, so a plain rename or delete
  // would fail here.
  const base::Status renamed = directory->rename("device.key.tmp", "device.key");
  ASSERT_TRUE(renamed) << renamed.error().text();
  EXPECT_EQ(contents(tree.path("state/device.key")), "new");
  EXPECT_FALSE(exists(tree.path("state/device.key.tmp")));
  // The moved file brings its own attribute along, so the removal below meets a read-only file as
  // well.
  ASSERT_NE(attributesOf(tree.path("state/device.key")) & FILE_ATTRIBUTE_READONLY, 0u);

  const base::Status removed = directory->remove("device.key");
  ASSERT_TRUE(removed) << removed.error().text();
  EXPECT_FALSE(exists(tree.path("state/device.key")));
}

TEST_F(StateDirectoryWindows, MissingEntriesSaySo) {
  tree.dir("state");
  base::Result<StateDirectory> directory = StateDirectory::open(state);
  ASSERT_TRUE(directory) << directory.error().text();
  const std::string missing = tree.path("state/missing.json");

  const base::Result<File> read = directory->openFile("missing.json", OpenMode::Read);
  const base::Status removed = directory->remove("missing.json");
  const base::Result<FileInfo> info = directory->stat("missing.json");
  const base::Status renamed = directory->rename("missing.json", "other.json");
  // The results have different types, so their errors are gathered as pointers. Null stands for a
  // call that unexpectedly succeeded and fails the first assertion in the loop.
  const base::Error* errors[] = {
      read ? nullptr : &read.error(), removed ? nullptr : &removed.error(),
      info ? nullptr : &info.error(), renamed ? nullptr : &renamed.error()};
  for (const base::Error* error : errors) {
    ASSERT_NE(error, nullptr);
    EXPECT_NE(error->find<FileMissing>(), nullptr) << error->text();
    // For the rename this is the source's path, the entry that is missing, and not "other.json".
    EXPECT_NE(error->text().find(missing), std::string::npos) << error->text();
  }
  // Neither the read nor the failed calls may leave an entry behind at the name.
  EXPECT_FALSE(exists(missing));
}

}  // namespace
}  // namespace tarnview::platform
