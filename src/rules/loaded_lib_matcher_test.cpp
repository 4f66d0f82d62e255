#include "rules/loaded_lib_matcher.h"

#include <gtest/gtest.h>

#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

using Lines = std::vector<std::string>;
using collectors::LoadedLib;

Match libMatch() {
  Match match;
  match.Type = "loaded_lib";
  match.ProcessNames = {"python", "node"};
  match.Patterns = {"llama.dll", "torch_cpu", "vllm"};
  match.StrongLibs = {"LLAMA.DLL", "vllm"};
  return match;
}

TEST(MatchLoadedLib, ReportsEachProcessOncePerPattern) {
  const std::vector<LoadedLib> libs{
      {10, "python", R"(C:\py\Lib\site-packages\llama_cpp\lib\llama.dll)"},
      {10, "python", R"(C:\py\Lib\site-packages\torch\lib\torch_cpu.dll)"},
      {10, "python", R"(C:\py\Lib\site-packages\torch_cpu\extra.dll)"},
      {11, "node", "/opt/vllm/a.so"},
      {11, "node", "/opt/vllm/b.so"},
      {11, "node", "/opt/notvllm/c.so"},
      {12, "python3", "/usr/lib/LIBTORCH_CPU.so"},
      {13, "python3", "/usr/lib/libz.so"},
  };
  const LoadedLibMatch found = matchLoadedLib(libs, libMatch());
  EXPECT_EQ(found.lines,
            (Lines{R"(pid 10 python loaded C:\py\Lib\site-packages\llama_cpp\lib\llama.dll)",
                   R"(pid 10 python loaded C:\py\Lib\site-packages\torch\lib\torch_cpu.dll)",
                   "pid 11 node loaded /opt/vllm/a.so",
                   "pid 12 python3 loaded /usr/lib/LIBTORCH_CPU.so"}));
  EXPECT_TRUE(found.strong);
}

TEST(MatchLoadedLib, GeneralLibraryAloneIsNotStrong) {
  const LoadedLibMatch found =
      matchLoadedLib({{10, "python", R"(C:\py\torch\lib\torch_cpu.dll)"}}, libMatch());
  EXPECT_EQ(found.lines, Lines{R"(pid 10 python loaded C:\py\torch\lib\torch_cpu.dll)"});
  EXPECT_FALSE(found.strong);
  EXPECT_TRUE(matchLoadedLib({}, libMatch()).lines.empty());
}

TEST(MatchLoadedLibRule, AsksForTheRulesProcessesAndConfirmsStrongLibraries) {
  testsupport::StubInventorySource source;
  source.processList = {{10, 1, "", "", "python", ""}, {11, 1, "", "", "bash", ""}};
  source.libs = {{10, "python", R"(C:\x\llama.dll)"}};
  Inventory inventory(source, {});
  const MatchOutcome strong = matchLoadedLibRule(libMatch(), inventory);
  EXPECT_EQ(strong.lines, Lines{R"(pid 10 python loaded C:\x\llama.dll)"});
  EXPECT_EQ(strong.confidence, "confirmed");
  EXPECT_EQ(source.libProcessCount, 2u);
  EXPECT_EQ(source.libProcessNames, (Lines{"python", "node"}));
  EXPECT_EQ(source.libMaxProcesses, 40u);

  source.libs = {{10, "python", R"(C:\x\torch_cpu.dll)"}};
  EXPECT_EQ(matchLoadedLibRule(libMatch(), inventory).confidence, "");
}

}  // namespace
}  // namespace tarnview::rules
