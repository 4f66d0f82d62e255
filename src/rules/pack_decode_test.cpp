/*
 * Feeds small JSON texts to the rule pack decoder and checks the decoded fields, the error texts
 * and the helpers that read a decoded rule. Tests about match fields go through decodeMatch, which
 * wraps the match object in a one-rule pack, parses it and hands back that rule's match. Tests
 * about pack or rule members, the rule limit or errors give parse a whole pack text instead. The
 * last two tests turn to the built-in pack: its pinned contents, and the process exit when
 * built-in text does not decode.
 */
#include "rules/pack_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnview::rules {
namespace {

// Writes minimal rules with the ids r0, r1 and so on, enough for tests that care only about how
// many rules there are. A count of 0 gives an empty rules array.
std::string packWithRules(std::size_t count) {
  std::string text = R"({"version":"1","rules":[)";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += R"({"id":"r)" + std::to_string(i) + R"(","match":{"type":"path"}})";
  }
  return text + "]}";
}

// A pack whose one rule has the given "match" object.
std::string packWithMatch(const std::string& match) {
  return R"({"version":"1","rules":[{"id":"r","match":)" + match + "}]}";
}

// Uses EXPECT rather than ASSERT because a gtest ASSERT returns without a value and so cannot
// stand in a function that returns one. On a decoding failure the caller gets a default Match and
// its own checks run on that.
Match decodeMatch(const std::string& match) {
  base::Result<Pack> pack = parse(packWithMatch(match));
  EXPECT_TRUE(pack) << match << ": " << (pack ? "" : pack.error().text());
  return pack ? pack->Rules.at(0).Match : Match{};
}

TEST(PackDecode, EveryMatchFieldFromItsKey) {
  // Each value differs from the others, so a key wired to the wrong field shows up as a mismatch.
  // The numbers run from 1 to 9 for the same reason.
  const Match m = decodeMatch(R"({
    "type": "t", "names": ["n"], "args_any": ["aa"], "args_any_optional": ["aao"],
    "exe_contains": ["ec"], "ports": [1, 2], "exclude_ports": [3], "path": "/p",
    "body_contains": "bc", "paths": ["ps"], "nonempty": true, "name_prefix": "np",
    "min_total_mb": 4, "magic_hex": "47475546", "magic_offset": 5, "exts": ["gguf", ""],
    "min_size_mb": 6, "roots": ["ro"], "max_depth": 7, "substrings": ["su"],
    "max_size_kb": 8, "process_names": ["pn"], "strong_libs": ["sl"], "min_mb": 9,
    "display_names": ["dn"], "packages": ["pk"], "strong": ["st"], "patterns": ["pa"],
    "formulas": ["fo"]})");
  using Strings = std::vector<std::string>;
  EXPECT_EQ(m.Type, "t");
  EXPECT_EQ(m.Names, Strings{"n"});
  EXPECT_TRUE(m.NamesPresent);
  EXPECT_EQ(m.ArgsAny, Strings{"aa"});
  EXPECT_EQ(m.ArgsAnyOptional, Strings{"aao"});
  EXPECT_EQ(m.ExeContains, Strings{"ec"});
  // Ports keeps the member as JSON text because it may be a list or a word, and PortList decodes
  // it later. The text is compact, without the space the input had after the comma.
  EXPECT_EQ(m.Ports, "[1,2]");
  EXPECT_EQ(m.ExcludePorts, std::vector<int64_t>{3});
  EXPECT_EQ(m.Path, "/p");
  EXPECT_EQ(m.BodyContains, "bc");
  EXPECT_EQ(m.Paths, Strings{"ps"});
  EXPECT_TRUE(m.NonEmpty);
  EXPECT_EQ(m.NamePrefix, "np");
  EXPECT_EQ(m.MinTotalMB, 4);
  EXPECT_EQ(m.MagicHex, "47475546");
  EXPECT_EQ(m.MagicOffset, 5);
  // The empty extension must survive decoding as an entry of its own.
  EXPECT_EQ(m.Exts, (Strings{"gguf", ""}));
  EXPECT_EQ(m.MinSizeMB, 6);
  EXPECT_EQ(m.Roots, Strings{"ro"});
  EXPECT_EQ(m.MaxDepth, 7);
  EXPECT_EQ(m.Substrings, Strings{"su"});
  EXPECT_EQ(m.MaxSizeKB, 8);
  EXPECT_EQ(m.ProcessNames, Strings{"pn"});
  EXPECT_EQ(m.StrongLibs, Strings{"sl"});
  EXPECT_EQ(m.MinMB, 9);
  EXPECT_EQ(m.DisplayNames, Strings{"dn"});
  EXPECT_EQ(m.Packages, Strings{"pk"});
  EXPECT_EQ(m.Strong, Strings{"st"});
  EXPECT_EQ(m.Patterns, Strings{"pa"});
  EXPECT_EQ(m.Formulas, Strings{"fo"});
}

TEST(PackDecode, CapitalisedAndUnknownMembersDecodeLikeTheLowerCaseForm) {
  // The second text capitalises the known keys and adds the unknown members "extra" and "later",
  // yet one set of expectations serves both texts.
  const std::string texts[] = {
      R"({"version":"v","description":"d","rules":[{"id":"i","name":"n","category":"c",
          "confidence":"likely","scan":"full","os":["linux"],"match":{"type":"path"}}]})",
      R"({"Version":"v","Description":"d","extra":{"x":[1]},"Rules":[{"ID":"i","Name":"n",
          "Category":"c","Confidence":"likely","Scan":"full","OS":["linux"],"later":true,
          "Match":{"Type":"path","argsany":["ignored"]}}]})",
  };
  for (const std::string& text : texts) {
    base::Result<Pack> pack = parse(text);
    ASSERT_TRUE(pack) << text << ": " << pack.error().text();
    EXPECT_EQ(pack->Version, "v");
    EXPECT_EQ(pack->Description, "d");
    ASSERT_EQ(pack->Rules.size(), 1u);
    const Rule& rule = pack->Rules[0];
    EXPECT_EQ(rule.ID, "i");
    EXPECT_EQ(rule.Name, "n");
    EXPECT_EQ(rule.Category, "c");
    EXPECT_EQ(rule.Confidence, "likely");
    EXPECT_EQ(rule.Scan, "full");
    EXPECT_EQ(rule.OS, std::vector<std::string>{"linux"});
    EXPECT_EQ(rule.Match.Type, "path");
    EXPECT_TRUE(rule.Match.ArgsAny.empty()) << "a key without its underscore fills nothing";
  }
}

TEST(PackDecode, NamesPresenceTellsAbsentFromEmpty) {
  struct Case {
    std::string match;
    bool present;
    std::vector<std::string> names;
  };
  // A null counts as absent, and of repeated members the last one decides: ["a"] followed by null
  // leaves no names and a false flag, while null followed by "Names":["b"] leaves "b" and a true
  // flag. The process matcher depends on the flag, since it skips its generic name guard for a
  // rule without names.
  const Case cases[] = {
      {R"({"type":"process"})", false, {}},
      {R"({"type":"process","names":null})", false, {}},
      {R"({"type":"process","names":[]})", true, {}},
      {R"({"type":"process","names":["a"]})", true, {"a"}},
      {R"({"type":"process","names":["a"],"names":null})", false, {}},
      {R"({"type":"process","names":null,"Names":["b"]})", true, {"b"}},
  };
  for (const Case& c : cases) {
    const Match m = decodeMatch(c.match);
    EXPECT_EQ(m.NamesPresent, c.present) << c.match;
    EXPECT_EQ(m.Names, c.names) << c.match;
  }
}

TEST(PackDecode, RepeatedMatchMemberUpdatesTheEarlierOne) {
  // The second match object is merged into the first instead of replacing it. Type and names
  // survive because the second object does not mention them, path is added, and ports is
  // overwritten.
  base::Result<Pack> pack = parse(R"({"version":"1","rules":[{"id":"r",
      "match":{"type":"http","names":["a"],"ports":[1]},
      "match":{"path":"/x","ports":"listening"}}]})");
  ASSERT_TRUE(pack) << pack.error().text();
  const Match& m = pack->Rules[0].Match;
  EXPECT_EQ(m.Type, "http");
  EXPECT_EQ(m.Names, std::vector<std::string>{"a"});
  EXPECT_TRUE(m.NamesPresent);
  EXPECT_EQ(m.Path, "/x");
  // The quotes belong to the value, as Ports holds the JSON text of the word and not the word
  // itself.
  EXPECT_EQ(m.Ports, "\"listening\"");
}

TEST(PackDecode, ParseErrors) {
  struct Case {
    std::string text;
    std::string error;
  };
  // A missing version is treated like an empty one, and null rules like an empty list, so all four
  // share one error. With 501 rules the pack is one over the limit.
  const Case cases[] = {
      {R"({"version":"","rules":[{"id":"r"}]})", "rule pack empty"},
      {R"({"rules":[{"id":"r"}]})", "rule pack empty"},
      {R"({"version":"1","rules":[]})", "rule pack empty"},
      {R"({"version":"1","rules":null})", "rule pack empty"},
      {packWithRules(501), "rule pack has 501 rules (max 500)"},
  };
  for (const Case& c : cases) {
    base::Result<Pack> pack = parse(c.text);
    // The cut to 80 characters keeps the 501-rule text from flooding the failure message.
    ASSERT_FALSE(pack) << c.text.substr(0, 80);
    EXPECT_EQ(pack.error().text(), c.error);
  }
  // The limit itself is still allowed.
  EXPECT_TRUE(parse(packWithRules(500)));
}

TEST(PackDecode, UndecodableTextIsInvalidWithTheDecoderErrorAsCause) {
  // In order: a string for a number, a fraction for an integer, a string for a list, an object for
  // the rules array, text after a complete pack, and no text at all.
  const std::string texts[] = {
      packWithMatch(R"({"type":"gpu_process","min_mb":"512"})"),
      packWithMatch(R"({"type":"file_magic","magic_offset":1.5})"),
      packWithMatch(R"({"type":"path","paths":"C:\\models"})"),
      R"({"version":"1","rules":{}})",
      packWithRules(1) + " trailing",
      "",
  };
  for (const std::string& text : texts) {
    base::Result<Pack> pack = parse(text);
    ASSERT_FALSE(pack) << text;
    EXPECT_TRUE(pack.error().text().starts_with("rule pack invalid: ")) << pack.error().text();
    // The next check dereferences the cause, so a missing one has to stop the test here.
    ASSERT_NE(pack.error().cause(), nullptr) << text;
    EXPECT_EQ(pack.error().text(), "rule pack invalid: " + pack.error().cause()->text());
  }
}

TEST(PackDecode, PortList) {
  struct Case {
    std::string ports;  // the "ports" member, or empty for none
    std::vector<int64_t> expected;
    bool listening;
  };
  // The word is compared with its case, so "LISTENING" means nothing. A list with one bad element
  // yields no ports at all: [11434, "x"] does not keep 11434. A bare number is not taken as a list
  // of one.
  const Case cases[] = {
      {R"([11434])", {11434}, false}, {R"([8080, 1234])", {8080, 1234}, false},
      {R"("listening")", {}, true},   {R"("LISTENING")", {}, false},
      {R"("any")", {}, false},        {R"(null)", {}, false},
      {R"(11434)", {}, false},        {R"({"port":11434})", {}, false},
      {R"([11434, "x"])", {}, false}, {"", {}, false},
  };
  for (const Case& c : cases) {
    // An empty text leaves the member out altogether, which is a different input from the null
    // case.
    const std::string member = c.ports.empty() ? "" : R"(,"ports":)" + c.ports;
    const Match m = decodeMatch(R"({"type":"http")" + member + "}");
    const auto [ports, listening] = m.PortList();
    EXPECT_EQ(ports, c.expected) << c.ports;
    EXPECT_EQ(listening, c.listening) << c.ports;
  }
}

TEST(PackDecode, AppliesToMatchesPlatformNamesExactly) {
  struct Case {
    std::vector<std::string> os;
    bool applies;
  };
  // An empty list puts no limit on the platform. Names are compared with their case, so "Windows"
  // does not cover "windows".
  const Case cases[] = {
      {{}, true},
      {{"linux", "windows"}, true},
      {{"Windows"}, false},
      {{"darwin"}, false},
  };
  for (const Case& c : cases) {
    Rule rule;
    rule.OS = c.os;
    EXPECT_EQ(rule.AppliesTo("windows"), c.applies) << ::testing::PrintToString(c.os);
  }
  // A null list must decode to the same empty, unrestricted list. The rule has no id either, and
  // the pack still parses.
  EXPECT_TRUE(
      parse(R"({"version":"1","rules":[{"os":null}]})").value().Rules[0].AppliesTo("windows"));
}

TEST(PackDecode, EmbeddedIsTheBuiltInPack) {
  const Pack pack = Embedded();
  // The version and the rule count are pinned, so a change to either in the built-in pack has to
  // be made here too.
  EXPECT_EQ(pack.Version, "2026.12.17-1");
  ASSERT_EQ(pack.Rules.size(), 71u);
  for (const Rule& rule : pack.Rules) {
    EXPECT_FALSE(rule.ID.empty());
    EXPECT_FALSE(rule.Match.Type.empty()) << rule.ID;
  }
}

TEST(PackDecodeDeathTest, BuiltInTextThatDoesNotDecodeEndsTheProcess) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  // The call runs in a child process, so its exit does not end the test run. A number where the
  // version string belongs must give exit code 1 and this message on standard error.
  EXPECT_EXIT(decodeBuiltInPack(R"({"version":1})"), ::testing::ExitedWithCode(1),
              "embedded rule pack invalid: version: expected string");
}

}  // namespace
}  // namespace tarnview::rules
