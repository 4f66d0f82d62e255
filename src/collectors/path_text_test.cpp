/*
 * Runs the path functions on tables of input and expected text for both styles. The style is
 * passed in, so the Windows cases run on every system.
 */
#include "collectors/path_text.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

using platform::PathStyle::Posix;
using platform::PathStyle::Windows;

TEST(PathText, CleanPosix) {
  // In "//a//b/./c/.." the empty and "." elements vanish and ".." takes c away, leaving /a/b. The
  // backslash is an ordinary character in this style.
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},       {"/", "/"},        {"a/b/", "a/b"}, {"//a//b/./c/..", "/a/b"},
      {"/../x", "/x"}, {"a/../..", ".."}, {"./a", "a"},    {"a\\b", "a\\b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(cleanPath(in, platform::PathStyle::Posix), want) << in;
}

TEST(PathText, CleanWindowsKeepsTheVolume) {
  // "c:a\..\.." is relative to the drive's current directory, so the second ".." stays. After a
  // share the separator that remains is the root, not a trailing one.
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
  for (const auto& [in, want] : cases) EXPECT_EQ(cleanPath(in, platform::PathStyle::Windows), want) << in;
}

TEST(PathText, JoinAndCount) {
  EXPECT_EQ(joinChild("C:\\", "AI", platform::PathStyle::Windows), "C:\\AI");
  EXPECT_EQ(joinChild("C:\\AI", "x", platform::PathStyle::Windows), "C:\\AI\\x");
  EXPECT_EQ(joinChild("/", "opt", platform::PathStyle::Posix), "/opt");
  EXPECT_EQ(joinChild("", "x", platform::PathStyle::Posix), "x");
  EXPECT_EQ(countSeparators("C:\\", platform::PathStyle::Windows), 1u);
  EXPECT_EQ(countSeparators("C:\\AI\\x", platform::PathStyle::Windows), 2u);
  // Only the two slashes count; the backslash belongs to a name.
  EXPECT_EQ(countSeparators("/a\\b/c", platform::PathStyle::Posix), 2u);
}

}  // namespace
}  // namespace tarnview::collectors
