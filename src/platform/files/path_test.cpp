#include "platform/files/path.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnview::platform {
namespace {

struct CleanCase {
  std::string_view in, out;
};

void expectCleans(PathStyle style, const std::vector<CleanCase>& cases) {
  for (const CleanCase& c : cases) {
    EXPECT_EQ(cleanPath(style, c.in), c.out) << c.in;
    EXPECT_EQ(cleanPath(style, c.out), c.out) << "cleaning again " << c.out;
  }
}

TEST(Path, CleanPosix) {
  expectCleans(PathStyle::Posix, {
                                     {"", "."},
                                     {"abc/def", "abc/def"},
                                     {"/", "/"},
                                     {"abc/", "abc"},
                                     {"../../", "../.."},
                                     {"abc//def//ghi", "abc/def/ghi"},
                                     {"//abc//", "/abc"},
                                     {"/./abc/def", "/abc/def"},
                                     {"abc/.", "abc"},
                                     {"abc/def/../ghi/../jkl", "abc/jkl"},
                                     {"abc/def/../..", "."},
                                     {"/abc/def/../../..", "/"},
                                     {"abc/def/../../../ghi/jkl/../../../mno", "../../mno"},
                                     {"/../abc", "/abc"},
                                     {"a/../b:/../../c", "../c"},
                                     {"abc/../../././../def", "../../def"},
                                     {R"(a\b\..\c)", R"(a\b\..\c)"},
                                 });
}

TEST(Path, CleanWindows) {
  expectCleans(PathStyle::Windows,
               {
                   {"", "."},
                   {"a/b/../c/", R"(a\c)"},
                   {"/", R"(\)"},
                   {"c:", "c:."},
                   {R"(c:\)", R"(c:\)"},
                   {"C:/Users//x/./y", R"(C:\Users\x\y)"},
                   {R"(c:abc\..\..\.\.\..\def)", R"(c:..\..\def)"},
                   {R"(c:\abc\def\..\..)", R"(c:\)"},
                   {R"(c:\..\abc)", R"(c:\abc)"},
                   {R"(c:\b:\..\..\..\d)", R"(c:\d)"},
                   {R"(\\i\..\c$)", R"(\c$)"},
                   {R"(//../../a)", R"(\a)"},
                   {R"(//host/share/foo/../baz)", R"(\\host\share\baz)"},
                   {R"(\\host\share\foo\..\..\..\bar)", R"(\\host\share\bar)"},
                   {R"(\\host\share)", R"(\\host\share)"},
                   {R"(//abc//)", R"(\\abc\\)"},
                   {R"(\\?\UNC\host\share\foo\..\..\bar)", R"(\\?\UNC\host\share\bar)"},
                   {R"(\\.\C:\a\..\..\..\..\bar)", R"(\\.\C:\bar)"},
                   {R"(\\?\C:\)", R"(\\?\C:\)"},
                   // An element with a colon must not become a drive.
                   {"a/../c:", R"(.\c:)"},
                   {"a/../c:/a", R"(.\c:\a)"},
                   {"a/../../c:", R"(..\c:)"},
                   {"foo:bar", "foo:bar"},
                   {R"(C:\..)", R"(C:\)"},
                   {R"(\\host\share\x\..\)", R"(\\host\share\)"},
                   {R"(/a/../??/a)", R"(\.\??\a)"},
               });
}

struct JoinCase {
  std::initializer_list<std::string_view> parts;
  std::string_view out;
};

TEST(Path, JoinPosix) {
  const JoinCase cases[] = {
      {{}, ""},
      {{"", ""}, ""},
      {{"a", "b"}, "a/b"},
      {{"", "b"}, "b"},
      {{"a", ""}, "a"},
      {{"/", ""}, "/"},
      {{"a/", "/b"}, "a/b"},
      {{"//", "a"}, "/a"},
      {{"/var/lib", "tarnview", "logs"}, "/var/lib/tarnview/logs"},
      {{"/home/u/.local/state/", "..", "x"}, "/home/u/.local/x"},
  };
  for (const JoinCase& c : cases) EXPECT_EQ(joinPath(PathStyle::Posix, c.parts), c.out) << c.out;
}

TEST(Path, JoinWindows) {
  const JoinCase cases[] = {
      {{}, ""},
      {{"", "Tarnview"}, "Tarnview"},
      {{R"(C:\ProgramData)", "Tarnview"}, R"(C:\ProgramData\Tarnview)"},
      {{R"(C:\Windows\)", ""}, R"(C:\Windows)"},
      {{"C:", "a"}, "C:a"},
      {{"C:", "", "b"}, "C:b"},
      {{"C:", ""}, "C:."},
      {{"C:", R"(\a)"}, R"(C:\a)"},
      {{"C:a", "b", "d"}, R"(C:a\b\d)"},
      {{"//host/share", "foo/bar"}, R"(\\host\share\foo\bar)"},
      {{R"(\)", "a"}, R"(\a)"},
      {{R"(\\)", "a", "b"}, R"(\\a\b)"},
      // Plain parts never make a UNC path.
      {{R"(\)", R"(\\a\b)", "c"}, R"(\a\b\c)"},
      {{R"(a:\b\c)", R"(x\..\y:\..\..\z)"}, R"(a:\b\z)"},
      {{R"(\)", R"(??\a)"}, R"(\.\??\a)"},
      // A device path's volume keeps its separator.
      {{R"(\\?\C:)", "a"}, R"(\\?\C:\a)"},
  };
  for (const JoinCase& c : cases) EXPECT_EQ(joinPath(PathStyle::Windows, c.parts), c.out) << c.out;
}

TEST(Path, DirectoryOf) {
  struct Case {
    std::string_view path, posix, windows;
  };
  const Case cases[] = {
      {"", ".", "."},
      {"config.json", ".", "."},
      {"/var/lib/tarnview/config.json", "/var/lib/tarnview", R"(\var\lib\tarnview)"},
      {"/config.json", "/", R"(\)"},
      {"a//b/", "a/b", R"(a\b)"},
      {R"(C:\ProgramData\Tarnview\config.json)", ".", R"(C:\ProgramData\Tarnview)"},
      {R"(C:config.json)", ".", "C:."},
      {R"(\\host\share\config.json)", ".", R"(\\host\share\)"},
      {R"(\\host\share)", ".", R"(\\host\share)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(directoryOf(PathStyle::Posix, c.path), c.posix) << c.path;
    EXPECT_EQ(directoryOf(PathStyle::Windows, c.path), c.windows) << c.path;
  }
}

TEST(Path, LastPathElement) {
  struct Case {
    std::string_view path, posix, windows;
  };
  const Case cases[] = {
      {"", "", ""},
      {"ollama", "ollama", "ollama"},
      {"/usr/bin/python3", "python3", "python3"},
      {"/opt/llama/", "llama", "llama"},
      {"/", "", ""},
      {R"(C:\Program Files\Ollama\ollama.exe)", R"(C:\Program Files\Ollama\ollama.exe)",
       "ollama.exe"},
      {R"(C:\Tools\)", R"(C:\Tools\)", "Tools"},
      {"C:app.exe", "C:app.exe", "app.exe"},
      {R"(C:\)", R"(C:\)", ""},
      {R"(\\host\share\app.exe)", R"(\\host\share\app.exe)", "app.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lastPathElement(PathStyle::Posix, c.path), c.posix) << c.path;
    EXPECT_EQ(lastPathElement(PathStyle::Windows, c.path), c.windows) << c.path;
  }
}

TEST(Path, VolumeNameLength) {
  struct Case {
    std::string_view path;
    std::size_t windows;
  };
  const Case cases[] = {
      {"", 0},
      {"C:", 2},
      {R"(C:\x)", 2},
      {R"(\x)", 0},
      {R"(\\host\share\x)", 12},
      {R"(\\host)", 6},
      {R"(\\.\pipe\name)", 8},
      {R"(\\?\UNC\host\share\x)", 18},
      {R"(\\..\share)", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(volumeNameLength(PathStyle::Windows, c.path), c.windows) << c.path;
    EXPECT_EQ(volumeNameLength(PathStyle::Posix, c.path), 0u) << c.path;
  }
}

TEST(Path, NativeFormsUseTheTargetSyntax) {
  const bool windows = nativePathStyle() == PathStyle::Windows;
  EXPECT_EQ(windows, std::string_view(TARNVIEW_PLATFORM_NAME) == "windows");
  EXPECT_EQ(joinPath(std::string("state"), "logs", std::string_view("agent.log")),
            windows ? R"(state\logs\agent.log)" : "state/logs/agent.log");
  EXPECT_EQ(cleanPath("a//b/.."), "a");
}

}  // namespace
}  // namespace tarnview::platform
