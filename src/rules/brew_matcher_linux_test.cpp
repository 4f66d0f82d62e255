#include <gtest/gtest.h>

#include "rules/brew_matcher.h"
#include "testing/file_tree.h"
#include "testing/stub_inventory_source.h"
#include "testing/temp_dir.h"

namespace tarnview::rules {
namespace {

TEST(BrewMatcherLinux, NamesTheCellarAndTheFormula) {
  testing::TempDir temp;
  testing::FileTree tree(temp);
  tree.dir("h/.linuxbrew/Cellar/llama.cpp/4000");
  tree.dir("h/.linuxbrew/Cellar/whisper-cpp");
  testing::StubInventorySource source;
  Inventory inventory(source, {tree.path("h")});
  Match match;
  match.Type = "brew";
  match.Formulas = {"whisper-cpp", "tarnview-absent-formula", "llama.cpp"};
  EXPECT_EQ(findMatcher("brew").value()(match, inventory).lines,
            (std::vector<std::string>{"Cellar/whisper-cpp", "Cellar/llama.cpp"}));
}

}  // namespace
}  // namespace tarnview::rules
