/*
 * Checks how the writers map onto Windows: UTF-8 paths must become Unicode file names, and of the
 * Unix mode bits only 0200 decides the read-only attribute.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::platform {
namespace {

using tarnview::testsupport::TempDir;

TEST(FileIOWindows, UTF8NamesReachTheFileSystemAsUnicode) {
  TempDir temp;
  const std::string path = temp.path("\xe6\xa8\xa1\xe5\x9e\x8b-\xc3\xbc.json");  // 模型-ü.json
  ASSERT_TRUE(writeFileAtomic(path, "{}", 0600));
  // The expected name is a wide literal, so it does not depend on the conversion under test.
  EXPECT_TRUE(std::filesystem::exists(temp.dir() / L"\u6a21\u578b-\u00fc.json"));
  EXPECT_EQ(readFile(path).value_or("<unreadable>"), "{}");
}

TEST(FileIOWindows, OnlyTheOwnerWriteBitMatters) {
  TempDir temp;
  const struct {
    unsigned mode;
    bool readOnly;
  } cases[] = {{0600, false}, {0640, false}, {0200, false}, {0444, true}, {0400, true}};
  // For example, 0640 contains 0200 and stays writable, while 0444 does not and becomes read-only.
  for (const auto& c : cases) {
    const std::filesystem::path file = temp.dir() / std::to_string(c.mode);
    ASSERT_TRUE(writeFile(file.string(), "x", c.mode));
    const DWORD attributes = GetFileAttributesW(file.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, c.readOnly) << std::oct << c.mode;
    // DeleteFile refuses a read-only file, so the attribute is cleared to let the directory be
    // emptied.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace tarnview::platform
