/*
 * Checks which source fromInterfacesOrTools answers from and when it logs. Lambdas stand for the
 * interfaces and the tools, and a CapturedLog shows what was written. Silence is tested as well as
 * text, since a scan that got its answer must not report the inventory as unavailable.
 */
#include "collectors/interfaces_or_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "testsupport/captured_log.h"

namespace tarnview::collectors {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Inventory = std::vector<int>;

base::Result<Inventory> failing(const char* why) { return base::fail(why); }

TEST(InterfacesOrTools, TheInterfacesAnswerEvenWhenTheyListNothing) {
  testsupport::CapturedLog log;
  // An empty list from working interfaces is an answer, so the tools must not run; the 7 would
  // show up in the result if theirs were used.
  bool toolsRan = false;
  const Inventory found = fromInterfacesOrTools<Inventory>(
      "process", [] { return base::Result<Inventory>(Inventory{}); },
      [&toolsRan] {
        toolsRan = true;
        return base::Result<Inventory>(Inventory{7});
      });
  EXPECT_THAT(found, IsEmpty());
  EXPECT_FALSE(toolsRan);
  EXPECT_EQ(log.text(), "");
}

TEST(InterfacesOrTools, TheToolsAnswerWhenTheInterfacesFailAsAWhole) {
  testsupport::CapturedLog log;
  const Inventory found = fromInterfacesOrTools<Inventory>(
      "process", [] { return failing("snapshot: Access denied."); },
      [] {
        return base::Result<Inventory>(Inventory{4, 8});
      });
  EXPECT_THAT(found, ElementsAre(4, 8));
  // The interfaces' error is not logged once the tools have made up for it.
  EXPECT_EQ(log.text(), "");
}

TEST(InterfacesOrTools, NothingFromEitherIsLoggedWithBothReasons) {
  struct Case {
    base::Result<Inventory> tools;
    const char* logged;
  };
  const Case cases[] = {
      {failing("powershell.exe: not found"),
       "port inventory unavailable: snapshot: Access denied.; powershell.exe: not found\n"},
      {Inventory{},
       "port inventory unavailable: snapshot: Access denied.; the tools listed nothing\n"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the first case's line out of the second's check.
    testsupport::CapturedLog log;
    const Inventory found = fromInterfacesOrTools<Inventory>(
        "port", [] { return failing("snapshot: Access denied."); }, [&c] { return c.tools; });
    EXPECT_THAT(found, IsEmpty());
    EXPECT_THAT(log.text(), HasSubstr(c.logged));
  }
}

}  // namespace
}  // namespace tarnview::collectors
