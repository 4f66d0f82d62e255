/*
 * Runs the brew matcher, fetched from the matcher table by its type name, over a temporary home
 * that holds a Cellar.
 */
#include <gtest/gtest.h>

#include "rules/brew_matcher.h"
#include "testsupport/file_tree.h"
#include "testsupport/stub_inventory_source.h"
#include "testsupport/temp_dir.h"

namespace tarnview::rules {
namespace {

TEST(BrewMatcherLinux, NamesTheCellarAndTheFormula) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("h/.linuxbrew/Cellar/llama.cpp/4000");
  // This formula has no version directory inside, unlike the one above, and is still expected in
  // the result.
  tree.dir("h/.linuxbrew/Cellar/whisper-cpp");
  testsupport::StubInventorySource source;
  Inventory inventory(source, {tree.path("h")});
  Match match;
  match.Type = "brew";
  // The absent formula sits between the others to show that it is skipped and that the lines keep
  // this order.
  match.Formulas = {"whisper-cpp", "tarnview-absent-formula", "llama.cpp"};
  EXPECT_EQ(findMatcher("brew").value()(match, inventory).lines,
            (std::vector<std::string>{"Cellar/whisper-cpp", "Cellar/llama.cpp"}));
}

}  // namespace
}  // namespace tarnview::rules
