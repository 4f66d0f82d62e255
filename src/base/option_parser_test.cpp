#include "base/option_parser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarnview::base {
namespace {

// A set with one switch and one text option, and what a parse left in them.
struct Parsed {
  ParseResult result;
  std::string diagnostics;
  bool full = false;
  std::string token;
};

constexpr std::string_view kSummary =
    "Usage of demo:\n"
    "  -full\n    \tinclude the disk walk\n"
    "  -token string\n    \tenrollment token\n";

Parsed parseDemo(std::vector<std::string> args) {
  Parsed parsed;
  OptionSet options("demo");
  options.addBool("full", parsed.full, "include the disk walk");
  options.addString("token", parsed.token, "enrollment token");
  std::ostringstream diagnostics;
  parsed.result = options.parse(args, diagnostics);
  parsed.diagnostics = diagnostics.str();
  return parsed;
}

struct AcceptedCase {
  std::vector<std::string> args;
  bool full;
  std::string token;
  std::vector<std::string> rest;
};

TEST(OptionSet, AcceptedSpellings) {
  const AcceptedCase cases[] = {
      {{}, false, "", {}},
      {{"-full"}, true, "", {}},
      {{"--full"}, true, "", {}},
      {{"-full", "--full=false"}, false, "", {}},
      {{"-token", "abc", "--full"}, true, "abc", {}},
      {{"--token=abc"}, false, "abc", {}},
      {{"-token=a=b"}, false, "a=b", {}},
      {{"-token="}, false, "", {}},
      // A text option takes the next argument whatever it looks like.
      {{"-token", "-full"}, false, "-full", {}},
      // A switch never takes the next argument: "false" ends the options.
      {{"-full", "false"}, true, "", {"false"}},
      {{"extra", "--full"}, false, "", {"extra", "--full"}},
      {{"-", "-full"}, false, "", {"-", "-full"}},
      {{"--", "-full", "x"}, false, "", {"-full", "x"}},
      {{"-full", "--", "--"}, true, "", {"--"}},
  };
  for (const AcceptedCase& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    Parsed parsed = parseDemo(c.args);
    EXPECT_EQ(parsed.result.outcome, ParseOutcome::ok) << label;
    EXPECT_EQ(parsed.full, c.full) << label;
    EXPECT_EQ(parsed.token, c.token) << label;
    EXPECT_EQ(parsed.result.rest, c.rest) << label;
    EXPECT_EQ(parsed.diagnostics, "") << label;
  }
}

TEST(OptionSet, BooleanValueSpellings) {
  for (const char* yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    EXPECT_TRUE(parseDemo({std::string("--full=") + yes}).full) << yes;
  }
  for (const char* no : {"0", "f", "F", "FALSE", "false", "False"}) {
    EXPECT_FALSE(parseDemo({"-full", std::string("-full=") + no}).full) << no;
  }
}

struct RejectedCase {
  std::vector<std::string> args;
  std::string message;
};

TEST(OptionSet, ErrorsPrintTheMessageThenTheSummary) {
  const RejectedCase cases[] = {
      {{"-x"}, "flag provided but not defined: -x"},
      {{"--x=1"}, "flag provided but not defined: -x"},
      {{"-full", "-Full"}, "flag provided but not defined: -Full"},
      {{"--full=maybe"}, "invalid boolean value \"maybe\" for -full: parse error"},
      {{"-full="}, "invalid boolean value \"\" for -full: parse error"},
      {{"-full=\"y\\\n"}, "invalid boolean value \"\\\"y\\\\\\n\" for -full: parse error"},
      {{"-token"}, "flag needs an argument: -token"},
      {{"---x"}, "bad flag syntax: ---x"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"--=x"}, "bad flag syntax: --=x"},
  };
  for (const RejectedCase& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    Parsed parsed = parseDemo(c.args);
    EXPECT_EQ(parsed.result.outcome, ParseOutcome::error) << label;
    EXPECT_EQ(parsed.result.exitCode(), 2) << label;
    EXPECT_TRUE(parsed.result.rest.empty()) << label;
    EXPECT_EQ(parsed.diagnostics, c.message + "\n" + std::string(kSummary)) << label;
  }
}

TEST(OptionSet, HelpPrintsOnlyTheSummary) {
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-h"}, {"-help"}, {"--help"}, {"--h"}, {"-full", "-help=x"}}) {
    Parsed parsed = parseDemo(args);
    std::string label = ::testing::PrintToString(args);
    EXPECT_EQ(parsed.result.outcome, ParseOutcome::help) << label;
    EXPECT_EQ(parsed.result.exitCode(), 0) << label;
    EXPECT_EQ(parsed.diagnostics, kSummary) << label;
  }
  // After the options have ended, -h is an ordinary argument.
  EXPECT_EQ(parseDemo({"x", "-h"}).result.outcome, ParseOutcome::ok);
}

TEST(OptionSet, AnOptionNamedHelpIsParsedLikeAnyOther) {
  bool help = false;
  OptionSet options("demo");
  options.addBool("help", help, "explain");
  std::ostringstream diagnostics;
  std::vector<std::string> args{"--help"};
  EXPECT_EQ(options.parse(args, diagnostics).outcome, ParseOutcome::ok);
  EXPECT_TRUE(help);
  EXPECT_EQ(diagnostics.str(), "");
}

TEST(OptionSet, SummaryFollowsGoPrintDefaults) {
  bool x = false, on = true, noStart = false;
  std::string server, dir = "C:\\Program Files\\\"T\"", s;
  OptionSet options("install");
  options.addBool("no-start", noStart, "install but do not start the service");
  options.addString("server", server, "console URL (default https://console.example)");
  options.addBool("x", x, "one letter");
  options.addString("s", s, "one letter text");
  options.addBool("on", on, "defaults to true");
  options.addString("dir", dir, "install into `folder`");
  options.addString("note", s, "first line\nsecond line");
  options.addString("tick", s, "a lone ` stays");

  std::ostringstream out;
  options.writeSummary(out);
  EXPECT_EQ(
      out.str(),
      "Usage of install:\n"
      "  -dir folder\n    \tinstall into folder (default \"C:\\\\Program Files\\\\\\\"T\\\"\")\n"
      "  -no-start\n    \tinstall but do not start the service\n"
      "  -note string\n    \tfirst line\n    \tsecond line\n"
      "  -on\n    \tdefaults to true (default true)\n"
      "  -s string\n    \tone letter text\n"
      "  -server string\n    \tconsole URL (default https://console.example)\n"
      "  -tick string\n    \ta lone ` stays\n"
      "  -x\tone letter\n");
}

}  // namespace
}  // namespace tarnview::base
