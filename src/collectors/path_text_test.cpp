#include "collectors/path_text.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

using platform::kPosixPathStyle;
using platform::kWindowsPathStyle;

TEST(PathText, CleanPosix) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},       {"/", "/"},        {"a/b/", "a/b"}, {"//a//b/./c/..", "/a/b"},
      {"/../x", "/x"}, {"a/../..", ".."}, {"./a", "a"},    {"a\\b", "a\\b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(cleanPath(in, kPosixPathStyle), want) << in;
}

TEST(PathText, CleanWindowsKeepsTheVolume) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:", "C:."},
      {"C:\\", "C:\\"},
      {"C:/AI/", "C:\\AI"},
      {"C:\\a\\..\\b", "C:\\b"},
      {"C:\\..", "C:\\"},
      {"c:a\\..\\..", "c:.."},
      {"\\\\host\\share", "\\\\host\\share"},
      {"\\\\host\\share\\x\\..\\", "\\\\host\\share\\"},
      {"//host/share/x", "\\\\host\\share\\x"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(cleanPath(in, kWindowsPathStyle), want) << in;
}

TEST(PathText, JoinAndCount) {
  EXPECT_EQ(joinPath("C:\\", "AI", kWindowsPathStyle), "C:\\AI");
  EXPECT_EQ(joinPath("C:\\AI", "x", kWindowsPathStyle), "C:\\AI\\x");
  EXPECT_EQ(joinPath("/", "opt", kPosixPathStyle), "/opt");
  EXPECT_EQ(joinPath("", "x", kPosixPathStyle), "x");
  EXPECT_EQ(countSeparators("C:\\", kWindowsPathStyle), 1u);
  EXPECT_EQ(countSeparators("C:\\AI\\x", kWindowsPathStyle), 2u);
  EXPECT_EQ(countSeparators("/a\\b/c", kPosixPathStyle), 2u);
}

}  // namespace
}  // namespace tarnview::collectors
