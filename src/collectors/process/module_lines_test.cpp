#include "collectors/process/module_lines.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(ModuleListScript, NamesEveryProcessInOneCall) {
  EXPECT_EQ(moduleListScript({1234, 7}),
            "Get-Process -Id 1234,7 -ErrorAction SilentlyContinue | ForEach-Object { $p=$_; try "
            "{ $_.Modules | ForEach-Object { \"$($p.Id)|$($_.FileName)\" } } catch {} }");
}

TEST(ParseModuleLines, KeepsWellFormedLinesOnce) {
  const std::string output =
      "1234|C:\\x\\a.dll\r\n"
      "1234|C:\\x\\a.dll\r\n"
      "1234|\r\n"
      "|C:\\x\\b.dll\r\n"
      "abc|C:\\x\\c.dll\r\n"
      "\r\n"
      "  7|C:\\Program Files\\a|b.dll  \r\n"
      "1234|C:\\x\\d.dll\n"
      "+1234|C:\\x\\d.dll\n"
      "12 34|C:\\x\\e.dll\n"
      "no bar at all";
  const ModulePaths want{{1234, {"C:\\x\\a.dll", "C:\\x\\d.dll"}},
                         {7, {"C:\\Program Files\\a|b.dll"}}};
  EXPECT_EQ(parseModuleLines(output), want);
  EXPECT_TRUE(parseModuleLines("").empty());
}

}  // namespace
}  // namespace tarnview::collectors
