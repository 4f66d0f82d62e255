/*
 * Checks matching by name fragment and the format of the evidence line, both through the matcher
 * table with a stub source and by direct calls with hand-made applications.
 */
#include "rules/installed_app_matcher.h"

#include <gtest/gtest.h>

#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

TEST(InstalledAppMatcher, MatchesNameFragmentsWithoutRegardToCase) {
  testsupport::StubInventorySource source;
  // The entries cover the edge cases: "Jan" also matches inside "Janitor", the bundle contains two
  // fragments but gives one line, and an empty version leaves two spaces before the bracket while
  // an empty location drops its comma.
  source.apps = {
      {"LM Studio 0.3.5", "0.3.5", "C:\\Users\\a\\AppData\\Local\\LM Studio", "user"},
      {"Notepad++", "8.6", "C:\\Program Files\\Notepad++", "machine"},
      {"lm studio", "", "", "machine"},
      {"Janitor Toolkit", "2.0", "", "machine"},
      {"Ollama and Jan bundle", "1", "", "machine"},
      {"ÉLAN JAN", "1", "", "user"},
  };
  Inventory inventory(source, {});
  Match match;
  match.Type = "installed_app";
  match.DisplayNames = {"Ollama", "LM Studio", "Jan"};

  EXPECT_EQ(findMatcher("installed_app").value()(match, inventory).lines,
            (std::vector<std::string>{
                "LM Studio 0.3.5 0.3.5 (user install, C:\\Users\\a\\AppData\\Local\\LM Studio)",
                "lm studio  (machine install)",
                "Janitor Toolkit 2.0 (machine install)",
                "Ollama and Jan bundle 1 (machine install)",
                "ÉLAN JAN 1 (user install)",
            }));
  // The inventory is read once for all rules of the evaluation.
  (void)findMatcher("installed_app").value()(match, inventory);
  EXPECT_EQ(source.appCalls, 1);
}

TEST(InstalledAppMatcher, NoDisplayNamesOrEmptyOnesMatchNothing) {
  // A rule without display names must match nothing, unlike a GPU rule, where an empty name list
  // accepts any process.
  Match match;
  EXPECT_TRUE(matchInstalledApp({{"Ollama", "1", "", "machine"}}, match).empty());
  match.DisplayNames = {""};
  EXPECT_TRUE(matchInstalledApp({{"Ollama", "1", "", "machine"}}, match).empty());
}

}  // namespace
}  // namespace tarnview::rules
