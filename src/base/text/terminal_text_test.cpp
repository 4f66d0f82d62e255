/*
 * Checks which runes terminalText escapes and which it leaves alone, comparing whole output
 * strings.
 */
#include "base/text/terminal_text.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(TerminalText, EscapesWhatMisleadsAReaderAndKeepsTheRest) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"C:\\Users\\ana \"lab\" caf\u00E9 \U0001F600",
       "C:\\Users\\ana \"lab\" caf\u00E9 \U0001F600"},
      {"red\x1b[31m\r\n\x7F", "red\\x1b[31m\\x0d\\x0a\\x7f"},
      {"\u0085\u009B2J", "\\u0085\\u009b2J"},
      {"txt\u202E\u2066exe\u200F\u061C\u2028", "txt\\u202e\\u2066exe\\u200f\\u061c\\u2028"},
      {"zw\u200Dj\u00A0", "zw\u200Dj\u00A0"},
      {"a\xFF"
       "b\xC3",
       "a\\xffb\\xc3"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tarnview::base
