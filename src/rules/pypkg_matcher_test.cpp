/*
 * Lays out small site-packages trees in a temporary directory and checks the evidence lines and
 * the confidence, both through the matcher table and by calling matchPyPkg directly.
 */
#include "rules/pypkg_matcher.h"

#include <gtest/gtest.h>

#include "testsupport/file_tree.h"
#include "testsupport/stub_inventory_source.h"
#include "testsupport/temp_dir.h"

namespace tarnview::rules {
namespace {

Match pyMatch() {
  Match match;
  match.Type = "pypkg";
  match.Packages = {"llama_cpp", "vllm", "transformers", "torch"};
  match.Strong = {"llama_cpp", "vllm"};
  return match;
}

TEST(PyPkgMatcher, GeneralLibrariesKeepTheRulesConfidenceAndARuntimeMakesItLikely) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  // A plain package folder and a versioned dist-info folder both count as installed. The numpy
  // folder is not in the rule, so "c" adds no line.
  tree.dir("a/torch");
  tree.dir("a/transformers-4.46.0.dist-info");
  tree.dir("b/vllm-0.6.0.dist-info");
  tree.dir("c/numpy");
  testsupport::StubInventorySource source;
  source.sitePackages = {tree.path("a"), tree.path("c")};
  Inventory inventory(source, {});

  const Matcher matcher = findMatcher("pypkg").value();
  const MatchOutcome general = matcher(pyMatch(), inventory);
  // The names follow the rule's order, with transformers ahead of torch.
  EXPECT_EQ(general.lines, std::vector<std::string>{tree.path("a") + ": transformers, torch"});
  EXPECT_EQ(general.confidence, "");

  const MatchOutcome withRuntime =
      matchPyPkg({tree.path("a"), tree.path("b"), tree.path("c")}, pyMatch());
  EXPECT_EQ(withRuntime.lines, (std::vector<std::string>{tree.path("a") + ": transformers, torch",
                                                         tree.path("b") + ": vllm"}));
  EXPECT_EQ(withRuntime.confidence, "likely");
}

TEST(PyPkgMatcher, StrongNamesCompareExactly) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("vllm");
  Match match = pyMatch();
  // Neither case nor spaces are evened out, so both entries miss the found "vllm". The line still
  // appears, since it depends on the package list alone.
  match.Strong = {"VLLM", "vllm "};
  const MatchOutcome outcome = matchPyPkg({tree.path()}, match);
  EXPECT_EQ(outcome.lines.size(), 1u);
  EXPECT_EQ(outcome.confidence, "");
}

}  // namespace
}  // namespace tarnview::rules
