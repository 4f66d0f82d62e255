/*
 * Checks path cleaning and joining on text alone, so the cases need no files and run on any
 * platform.
 */
#include "collectors/windows_path.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(WindowsPath, CleanGivesTheShortestEquivalentPath) {
  // The cases cover mixed and repeated separators, ".." stopped at a drive root, ".." kept at the
  // front of a relative path, an untouched share prefix, and paths with no elements at all.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Windows\\System32", "C:\\Windows\\System32"},
      {"C:/Windows//System32/", "C:\\Windows\\System32"},
      {"C:\\Windows\\.\\Temp\\..\\System32", "C:\\Windows\\System32"},
      {"C:\\..\\Windows", "C:\\Windows"},
      {"..\\a\\..\\..\\b", "..\\..\\b"},
      {"\\\\server\\share\\dir\\..\\file", "\\\\server\\share\\file"},
      {"C:", "C:."},
      {"", "."},
      {"\\", "\\"},
  };
  for (const auto& [path, clean] : cases) EXPECT_EQ(cleanWindowsPath(path), clean) << path;
}

TEST(WindowsPath, JoinSkipsEmptyPartsAndCleans) {
  // The first part ends in a backslash, so joining doubles the separator before cleaning reduces
  // it to one.
  EXPECT_EQ(joinWindowsPath({"C:\\Windows\\", "", "System32", "tasklist.exe"}),
            "C:\\Windows\\System32\\tasklist.exe");
  EXPECT_EQ(joinWindowsPath({"", ""}), "");
}

}  // namespace
}  // namespace tarnview::collectors
