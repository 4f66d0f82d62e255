/*
 * Checks the quoting of single arguments through a table of raw and quoted forms, then the joining
 * of whole command lines.
 */
#include "platform/processes/windows_command_line.h"

#include <gtest/gtest.h>

namespace tarnview::platform {
namespace {

TEST(WindowsCommandLine, QuotesOnlyWhatCommandLineToArgvWouldSplitOrUnescape) {
  // In a\"b the backslash stands before a quote, so two more are added and three come out. The
  // argument "ends with\" gains one because the closing quote follows it, while a\b has neither
  // space nor quote and stays as it is.
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {"two words", R"("two words")"},
      {"tab\there", "\"tab\there\""},
      {R"(C:\Program Files\x.exe)", R"("C:\Program Files\x.exe")"},
      {R"(a\b)", R"(a\b)"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(dir\ )", R"("dir\ ")"},
      {R"(ends with\)", R"("ends with\\")"},
      {R"(a\\b c)", R"("a\\b c")"},
      {"{{.Repository}}:{{.Tag}}", "{{.Repository}}:{{.Tag}}"},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quoteWindowsArgument(argument), quoted) << argument;
  }
}

TEST(WindowsCommandLine, JoinsTheProgramAndItsArgumentsWithSpaces) {
  EXPECT_EQ(windowsCommandLine(R"(C:\Windows\System32\netstat.exe)", {"-ano", "-p", "TCP"}),
            R"(C:\Windows\System32\netstat.exe -ano -p TCP)");
  EXPECT_EQ(windowsCommandLine(R"(C:\a b\t.exe)", {"", "x y"}), R"("C:\a b\t.exe" "" "x y")");
}

}  // namespace
}  // namespace tarnview::platform
