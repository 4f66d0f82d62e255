/*
 * Checks the planned roots as one line of text per case, so that paths, depths and order are
 * compared together. The rules differ only in roots and depth, and the paths are written with
 * forward slashes while the expected ones carry backslashes.
 */
#include "collectors/disk/walk_roots.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

MagicRule rootsRule(std::vector<std::string> roots, int64_t depth) {
  return MagicRule{"r", "47475546", 0, {}, 100, std::move(roots), depth};
}

// Gives "path@depth " for each root; the space after the last one is why the expected texts end in
// a space.
std::string describe(const std::vector<WalkRoot>& roots) {
  std::string text;
  for (const WalkRoot& root : roots) text += root.path + "@" + std::to_string(root.depth) + " ";
  return text;
}

TEST(PlanWalkRoots, DeepestDepthByteOrderAndNestedRootsFolded) {
  struct Case {
    const char* what;
    std::vector<MagicRule> rules;
    const char* want;
  };
  // The drive root "C:\" already ends in its separator, so the character after it in "C:\AI" is
  // 'A' and both roots stay. "~" gives one root per home, and each "~/models" folds into its home.
  const Case cases[] = {
      {"inner root folded into outer at the outer depth",
       {rootsRule({"C:/AI"}, 7), rootsRule({"C:/AI/models"}, 8)},
       "C:\\AI@7 "},
      {"one root from two rules takes the deeper",
       {rootsRule({"C:/AI"}, 3), rootsRule({"C:/AI"}, 7), rootsRule({"C:/AI"}, 5)},
       "C:\\AI@7 "},
      {"byte order, and a shared prefix without a separator is not nesting",
       {rootsRule({"D:/x", "C:/AIx", "C:/AI", "C:/Ai"}, 2)},
       "C:\\AI@2 C:\\AIx@2 C:\\Ai@2 D:\\x@2 "},
      {"a drive root does not swallow the roots inside it",
       {rootsRule({"C:/AI", "C:/"}, 4)},
       "C:\\@4 C:\\AI@4 "},
      {"homes", {rootsRule({"~", "~/models"}, 7)}, "C:\\Users\\a@7 C:\\Users\\b@7 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(planWalkRoots(c.rules, {"C:\\Users\\a", "C:\\Users\\b"},
                                     platform::PathStyle::Windows)),
              c.want)
        << c.what;
  }
}

}  // namespace
}  // namespace tarnview::collectors
