/*
 * Tests the whole-file readers and writers against real temporary directories. Expectations common
 * to the in-place and the atomic writer loop over kWriters, with a fresh directory for each
 * writer. Besides contents and error texts, the tests list the directory afterwards, which is how
 * a forgotten temporary file would show up.
 */
#include "platform/files/whole_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::TempDir;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Writer = std::function<base::Status(const std::string&, std::string_view, unsigned)>;

// Pairs a writer with the name that failure messages print, since the loops run the same checks
// for each.
struct NamedWriter {
  const char* name;
  Writer write;
};

const NamedWriter kWriters[] = {{"writeFile", writeFile}, {"writeFileAtomic", writeFileAtomic}};

// Goes through u8string so that names are UTF-8 on every platform. Directory order is unspecified,
// so a caller expecting several entries would have to sort them first.
std::vector<std::string> entriesOf(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

TEST(FileIO, WritersReplaceContentsExactly) {
  // Line ends and NUL bytes must pass untranslated; a shorter new content must not keep a tail.
  const std::string bytes("{\r\n\"k\": \"\xc3\xbc\"\0\xff}\n", 15);
  for (const NamedWriter& writer : kWriters) {
    TempDir temp;
    const std::string path = temp.path("config.json");
    // 200 bytes go in first, then 15: a writer that did not truncate would leave 185 old ones
    // behind.
    ASSERT_TRUE(writer.write(path, std::string(200, 'x'), 0600)) << writer.name;
    ASSERT_TRUE(writer.write(path, bytes, 0600)) << writer.name;
    EXPECT_EQ(readFile(path).value_or("<unreadable>"), bytes) << writer.name;
    EXPECT_EQ(entriesOf(temp.dir()), std::vector<std::string>{"config.json"}) << writer.name;
  }
}

TEST(FileIO, AtomicWriteOverwritesAStaleTemporaryFile) {
  TempDir temp;
  const std::string path = temp.path("rules.json");
  // Longer than the new contents on purpose, so a temporary file that was not emptied would carry
  // its tail into the result.
  ASSERT_TRUE(writeFile(path + ".tmp", "left over from a crash, and longer", 0600));
  ASSERT_TRUE(writeFileAtomic(path, "new", 0600));
  EXPECT_EQ(readFile(path).value_or("<unreadable>"), "new");
  EXPECT_EQ(entriesOf(temp.dir()), std::vector<std::string>{"rules.json"});
}

TEST(FileIO, WritersFailInAMissingDirectoryAndLeaveNothing) {
  for (const NamedWriter& writer : kWriters) {
    TempDir temp;
    const std::string path = temp.path("missing/config.json");
    const base::Status status = writer.write(path, "data", 0600);
    ASSERT_FALSE(status) << writer.name;
    // The prefix suits both writers, because the name the atomic one opens, path + ".tmp", itself
    // begins with path.
    EXPECT_THAT(status.error().text(), StartsWith("open " + path)) << writer.name;
    // Requires a reason after the name. For writeFile, whose message lacks ".tmp", that reason
    // must be longer than four characters.
    EXPECT_GT(status.error().text().size(), ("open " + path + ".tmp: ").size()) << writer.name;
    EXPECT_TRUE(entriesOf(temp.dir()).empty()) << writer.name;
  }
}

TEST(FileIO, FailedRenameRemovesTheTemporaryFile) {
  TempDir temp;
  const std::string path = temp.path("status.json");
  // A directory under the final name lets the temporary file be written but makes the rename fail.
  std::filesystem::create_directory(temp.dir() / "status.json");
  const base::Status status = writeFileAtomic(path, "data", 0640);
  ASSERT_FALSE(status);
  EXPECT_THAT(status.error().text(), StartsWith("rename " + path + ".tmp " + path + ": "));
  EXPECT_EQ(entriesOf(temp.dir()), std::vector<std::string>{"status.json"});
  EXPECT_TRUE(std::filesystem::is_directory(temp.dir() / "status.json"));
}

TEST(FileIO, ReadingAMissingFileNamesIt) {
  TempDir temp;
  const std::string path = temp.path("device.json");
  const auto read = readFile(path);
  ASSERT_FALSE(read);
  EXPECT_THAT(read.error().text(), HasSubstr("open " + path + ": "));
}

}  // namespace
}  // namespace tarnview::platform
