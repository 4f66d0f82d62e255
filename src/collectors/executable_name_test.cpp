/*
 * Runs both functions over the same names, so each row shows where they differ: only the general
 * one removes ".EXE". The rows also cover a name that is nothing but the ending, which becomes
 * empty, and one too short to hold it.
 */
#include "collectors/executable_name.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(ExecutableName, EndingsRemoved) {
  struct Case {
    std::string_view name, withoutEndings, withoutLowerCase;
  };
  const Case cases[] = {
      {"ollama.exe", "ollama", "ollama"},
      {"NOTEPAD.EXE", "NOTEPAD", "NOTEPAD.EXE"},
      {"a.EXE.exe", "a", "a.EXE"},
      {"a.exe.EXE", "a.exe", "a.exe.EXE"},
      {"tool.Exe", "tool.Exe", "tool.Exe"},
      {".exe", "", ""},
      {"exe", "exe", "exe"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutExeEndings(c.name), c.withoutEndings) << c.name;
    EXPECT_EQ(withoutLowerCaseExeEnding(c.name), c.withoutLowerCase) << c.name;
  }
}

}  // namespace
}  // namespace tarnview::collectors
