/*
 * Exercises loaded-library matching on hand-written module lists, then through the rule entry
 * point with a stub source, and last with the rule from the built-in pack. The small rule made
 * here has one general library and two strong ones, which lets the cases separate what is reported
 * from what confirms. Paths of both systems appear, since either separator may precede a directory
 * name.
 */
#include "rules/loaded_lib_matcher.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "rules/pack_decode.h"
#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

using Lines = std::vector<std::string>;
using collectors::LoadedLib;

// "torch_cpu" is the one pattern without a strong entry. "LLAMA.DLL" is spelled unlike its pattern
// on purpose, so strength is found only if the comparison ignores case.
Match libMatch() {
  Match match;
  match.Type = "loaded_lib";
  match.ProcessNames = {"python", "node"};
  match.Patterns = {"llama.dll", "torch_cpu", "vllm"};
  match.StrongLibs = {"LLAMA.DLL", "vllm"};
  return match;
}

// The third module of process 10 fits "torch_cpu" by its directory, but that pair was already
// reported for torch_cpu.dll. Process 11 likewise gets one line for two files under /opt/vllm.
// "python3" counts as a runtime through the prefix "python", and the upper-case library matches
// yet is printed as it was given.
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
  // No modules give no lines, even with patterns to look for.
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
  // Both processes are handed over, bash included: the rule passes its process names along and
  // does not filter the list itself.
  EXPECT_EQ(source.libProcessCount, 2u);
  EXPECT_EQ(source.libProcessNames, (Lines{"python", "node"}));
  EXPECT_EQ(source.libBudget, std::chrono::seconds(15));

  // The same inventory sees the changed modules, because the rule asks the source anew on each
  // call. A general library alone then leaves the confidence empty.
  source.libs = {{10, "python", R"(C:\x\torch_cpu.dll)"}};
  EXPECT_EQ(matchLoadedLibRule(libMatch(), inventory).confidence, "");
}

// A process of another name counts only with a strong library: torch in an editor proves
// nothing, libllama in it runs a model.
TEST(MatchLoadedLib, OtherProcessesCountOnlyWithAStrongLibrary) {
  // The editor is held to the strong list, which lacks "torch_cpu", so it gives no line. The same
  // library in python3 does, as a runtime is held to all patterns.
  const LoadedLibMatch found = matchLoadedLib({{10, "editor", R"(C:\ed\torch_cpu.dll)"},
                                               {11, "chat-ui", R"(C:\ui\llama.dll)"},
                                               {12, "python3", R"(C:\py\torch_cpu.dll)"}},
                                              libMatch());
  EXPECT_EQ(found.lines, (Lines{R"(pid 11 chat-ui loaded C:\ui\llama.dll)",
                                R"(pid 12 python3 loaded C:\py\torch_cpu.dll)"}));
  EXPECT_TRUE(found.strong);
}

// The pack is static because the returned reference points into it; decoding gives a fresh pack by
// value that would otherwise die with the call.
const Match& builtInInferenceLibraryRule() {
  static const Pack pack = Embedded();
  for (const Rule& rule : pack.Rules) {
    if (rule.ID == "libs.inference_loaded") return rule.Match;
  }
  throw std::runtime_error("no libs.inference_loaded in the built-in pack");
}

// The file names current llama.cpp builds ship, on both systems; and names that only look alike.
TEST(MatchLoadedLib, TheBuiltInPackKnowsTodaysInferenceLibraryNames) {
  struct Case {
    const char* path;
    bool strong;
  };
  const Case found[] = {
      {R"(C:\app\llama.dll)", true},
      {R"(C:\app\llama.v0.4.0.dll)", true},
      {R"(C:\app\ggml.v0.4.0.dll)", true},
      {R"(C:\app\ggml-base.dll)", true},
      {R"(C:\app\ggml-cpu-haswell.dll)", true},
      {R"(C:\app\ggml-cuda.dll)", true},
      {R"(C:\app\ggml-vulkan.dll)", true},
      {R"(C:\app\llama-common.dll)", true},
      {R"(C:\app\node_modules\@node-llama-cpp\win-x64\bins\llama-addon.node)", true},
      {"/opt/app/libllama.v0.4.0.so", true},
      {"/opt/app/libggml-cpu-haswell.so", true},
      {R"(C:\py\torch\lib\torch_cpu.dll)", false},
  };
  for (const Case& c : found) {
    const LoadedLibMatch match =
        matchLoadedLib({{10, "python", c.path}}, builtInInferenceLibraryRule());
    // One line is expected even where several patterns fit a path, as the search stops at the
    // first. The strength below is that of this first pattern, so the order of patterns in the
    // pack matters.
    EXPECT_EQ(match.lines.size(), 1u) << c.path;
    EXPECT_EQ(match.strong, c.strong) << c.path;
  }
  // In "llama.vim.dll" the "v" is followed by a letter, so it does not pass for a version of
  // "llama.dll".
  for (const char* path :
       {R"(C:\app\llama.vim.dll)", R"(C:\app\llamas.dll)", R"(C:\Windows\System32\ggmlx.dll)"}) {
    EXPECT_TRUE(matchLoadedLib({{10, "app", path}}, builtInInferenceLibraryRule()).lines.empty())
        << path;
  }
}

}  // namespace
}  // namespace tarnview::rules
