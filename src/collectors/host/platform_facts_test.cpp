/*
 * Feeds query output and product names in as literals, so these tests need neither Windows nor
 * PowerShell. They fix which oddities in the JSON are tolerated and which make the whole output
 * count as nothing.
 */
#include "collectors/host/platform_facts.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

// The members come in a different order from the query's, with spaces around the serial and one
// unknown member, none of which may matter.
TEST(PlatformFacts, DecodesTheHostQueryObject) {
  const auto facts = platformFactsFromQueryOutput(
      R"({"model":"Dell Inc. XPS 13 9310","serial":" 7XK2L33 ","user":"CONTOSO\\alice",)"
      R"("caption":"Microsoft Windows 11 Pro","version":"10.0.22631","extra":1})");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->OSVersion, "Windows 11 Pro 10.0.22631");
  EXPECT_EQ(facts->Model, "Dell Inc. XPS 13 9310");
  EXPECT_EQ(facts->Serial, "7XK2L33");
  EXPECT_EQ(facts->ConsoleUser, "alice");
}

TEST(PlatformFacts, NullsAndOddValues) {
  struct Case {
    std::string_view output;
    PlatformFacts expected;
  };
  // A null reads as an empty text, and member names match in either letter case. A caption that is
  // only the vendor prefix leaves just the version. The user keeps its spaces and loses everything
  // up to the last backslash. The prefix is matched by exact case, so "microsoft" stays.
  const Case cases[] = {
      {R"({"caption":null,"version":"10.0.1","model":null,"serial":null,"user":null})",
       {"10.0.1", "", "", ""}},
      {R"({"Caption":"Windows Server 2022","Version":"10.0.20348","User":"bob"})",
       {"Windows Server 2022 10.0.20348", "", "", "bob"}},
      {R"({"caption":"Microsoft ","version":"1","user":"A\\B\\ carol "})",
       {"1", "", "", " carol "}},
      {R"({"caption":"microsoft Windows","version":"1"})", {"microsoft Windows 1", "", "", ""}},
  };
  for (const Case& c : cases) {
    const auto facts = platformFactsFromQueryOutput(c.output);
    ASSERT_TRUE(facts) << c.output;
    EXPECT_EQ(facts->OSVersion, c.expected.OSVersion) << c.output;
    EXPECT_EQ(facts->Model, c.expected.Model) << c.output;
    EXPECT_EQ(facts->Serial, c.expected.Serial) << c.output;
    EXPECT_EQ(facts->ConsoleUser, c.expected.ConsoleUser) << c.output;
  }
}

// The outputs are empty text, an array, a member of the wrong type, an object cut short, and a
// plain error message.
TEST(PlatformFacts, OutputThatIsNotTheObjectGivesNothing) {
  for (const char* output :
       {"", "[]", "{\"caption\":1}", "{\"user\":", "Get-CimInstance: denied"}) {
    EXPECT_FALSE(platformFactsFromQueryOutput(output)) << output;
  }
}

TEST(PlatformFacts, TheRegistrysProductNameReadsAsTheQuerysCaption) {
  struct Case {
    const char* productName;
    unsigned long build;
    const char* caption;
  };
  // Build 22000 is the first to be renamed. The vendor prefix in the last row stays, because
  // removing it is left to platformFactsOf.
  const Case cases[] = {
      {"Windows 10 Pro", 22631, "Windows 11 Pro"},
      {"Windows 10 Pro", 19045, "Windows 10 Pro"},
      {"Windows 10", 22000, "Windows 11"},
      {"Windows Server 2022 Datacenter", 20348, "Windows Server 2022 Datacenter"},
      {"Microsoft Windows 7", 7601, "Microsoft Windows 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(windowsCaption(c.productName, c.build), c.caption);
}

}  // namespace
}  // namespace tarnview::collectors
