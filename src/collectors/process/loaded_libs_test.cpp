#include "collectors/process/loaded_libs.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(NameHasPrefix, AcceptsTheNameOrASeparatorAfterThePrefix) {
  const struct {
    std::string_view name;
    std::string_view prefix;
    bool want;
  } cases[] = {
      {"python", "python", true},
      {"PYTHON3", "python", true},
      {"python3.11", "python", true},
      {"python_embed", "python", true},
      {"python-x", "python", true},
      {"node", "Node", true},
      {"pythonw", "python", false},
      {"python x", "python", false},
      {"pyth", "python", false},
      {"cpython", "python", false},
      {"LM Studio", "lm studio", true},
      {"python\xc3\xa9", "python", false},
      {"\u00c9cole-2", "\u00e9cole", true},
      {"\u00c9colier", "\u00e9cole", false},
      {"\xc3", "\xc3\xa9", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nameHasPrefix(c.name, c.prefix), c.want) << c.name << " / " << c.prefix;
  }
}

// Records the ids it is asked for and answers with fixed module lists.
struct RecordingLister {
  std::vector<std::vector<int64_t>> calls;
  ModulePaths answer;

  ModuleLister lister() {
    return [this](const std::vector<int64_t>& pids) {
      calls.push_back(pids);
      return answer;
    };
  }
};

TEST(LoadedLibs, SelectsByPrefixAndSortsByProcessThenPath) {
  const std::vector<Process> processes{
      {20, 1, "", "/usr/bin/python3", "python3", ""},
      {9, 1, "", "", "nodemon", ""},
      {7, 1, "", "", "node", ""},
      {3, 1, "", "", "bash", ""},
  };
  RecordingLister modules;
  modules.answer = {{20, {"/lib/b.so", "/lib/B.so"}}, {7, {"/z.so", "/a.so"}}};
  const std::vector<LoadedLib> libs =
      LoadedLibs(processes, {"python", "node"}, 40, modules.lister());
  ASSERT_EQ(modules.calls.size(), 1u);
  EXPECT_EQ(modules.calls[0], (std::vector<int64_t>{20, 7}));
  EXPECT_EQ(libs, (std::vector<LoadedLib>{{7, "node", "/a.so"},
                                          {7, "node", "/z.so"},
                                          {20, "python3", "/lib/B.so"},
                                          {20, "python3", "/lib/b.so"}}));

  LoadedLibs(processes, {}, 40, modules.lister());
  EXPECT_EQ(modules.calls[1], (std::vector<int64_t>{20, 9, 7, 3}));
}

TEST(LoadedLibs, CapsTheSelectedProcessesInListOrder) {
  std::vector<Process> processes;
  for (int64_t pid = 100; pid < 160; ++pid) processes.push_back({pid, 1, "", "", "python", ""});
  RecordingLister modules;
  LoadedLibs(processes, {"python"}, 40, modules.lister());
  ASSERT_EQ(modules.calls.size(), 1u);
  ASSERT_EQ(modules.calls[0].size(), 40u);
  EXPECT_EQ(modules.calls[0].front(), 100);
  EXPECT_EQ(modules.calls[0].back(), 139);
}

TEST(LoadedLibs, ListsNothingWhenNoProcessIsSelected) {
  RecordingLister modules;
  EXPECT_TRUE(
      LoadedLibs({{5, 1, "", "", "pythonw", ""}}, {"python"}, 40, modules.lister()).empty());
  EXPECT_TRUE(LoadedLibs({}, {}, 40, modules.lister()).empty());
  EXPECT_TRUE(modules.calls.empty());
}

}  // namespace
}  // namespace tarnview::collectors
