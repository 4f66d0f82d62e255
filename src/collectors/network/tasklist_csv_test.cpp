/*
 * Checks the map from process id to name on a captured process listing and on small literal texts
 * with odd or malformed rows.
 */
#include "collectors/network/tasklist_csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/listener_fixtures.h"

namespace tarnview::collectors {
namespace {

using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

TEST(TasklistCsv, NamesEveryProcessWithoutItsExtension) {
  EXPECT_THAT(
      parseTasklistNames(testsupport::listenerFixture("tasklist.csv")),
      UnorderedElementsAre(Pair(0, "System Idle Process"), Pair(4, "System"), Pair(1044, "svchost"),
                           Pair(4321, "ollama"), Pair(5000, "MsMpEng")));
}

TEST(TasklistCsv, SkipsRowsWithoutANumericIdAndKeepsTheLastRowForAnId) {
  // " 7" is no number because of its space, while "+9" reads as 9 and replaces the earlier name.
  // Repeated endings all go, and ".exe" alone leaves an empty name that is still entered.
  EXPECT_THAT(parseTasklistNames("\"short\"\n"
                                 "\"noid.exe\",\"N/A\"\n"
                                 "\"spaced.exe\",\" 7\"\n"
                                 "\"old.exe\",\"9\"\n"
                                 "\"new.exe\",\"+9\"\n"
                                 "\"both.EXE.exe\",\"10\"\n"
                                 "\".exe\",\"11\"\n"),
              UnorderedElementsAre(Pair(9, "new"), Pair(10, "both"), Pair(11, "")));
}

TEST(TasklistCsv, MalformedCsvAnywhereGivesNoNames) {
  // The first row is valid, yet the stray quote in the second discards it too.
  EXPECT_THAT(parseTasklistNames("\"ollama.exe\",\"4321\"\n\"bro\"ken.exe\",\"5\"\n"), IsEmpty());
}

}  // namespace
}  // namespace tarnview::collectors
