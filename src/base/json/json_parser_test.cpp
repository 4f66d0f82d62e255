/*
 * Feeds literal texts to parse() and checks what comes back, as a Value tree or as an error text.
 * Accepted documents are compared through Value equality, which looks at number literals and
 * member order, so a lost digit or a swapped member would show. Refused documents are checked for
 * what the message must and must not hold. The nesting test builds its texts around kMaxDepth,
 * trying the limit itself and one level more.
 */
#include "base/json/json_parser.h"

#include <gtest/gtest.h>

namespace tarnview::base::json {
namespace {

Value str(const char* s) { return Value(std::string(s)); }
// Numbers compare by their text, so num("1.50") does not equal num("1.5").
Value num(const char* literal) { return Value(Number{literal}); }

TEST(JsonParser, ReadsOneValueWithWhiteSpaceAround) {
  struct Case {
    const char* text;
    Value value;
  };
  const Case cases[] = {
      {" \t\r\n{} \n", Value(Value::Object{})},
      {"[1, \"a\", true, null]", Value(Value::Array{num("1"), str("a"), Value(true), Value()})},
      {"\"x\"", str("x")},
      {"null", Value()},
      // Numbers keep their literal, beyond what 64 bits or a double hold.
      {"[-5, 1.50, 1e3, 18446744073709551615, 12345678901234567890123]",
       Value(Value::Array{num("-5"), num("1.50"), num("1e3"), num("18446744073709551615"),
                          num("12345678901234567890123")})},
  };
  for (const Case& c : cases) {
    Result<Value> got = parse(c.text);
    ASSERT_TRUE(got) << c.text << ": " << got.error().text();
    EXPECT_EQ(*got, c.value) << c.text;
  }
}

// 1e400 follows the JSON grammar yet must be refused, as it exceeds a double. A byte order mark is
// refused before the value as well as after it.
TEST(JsonParser, RefusesWhatIsNotOneJsonValue) {
  for (const char* text : {"", "   ", "{} {}", "{}x", "[1,]", "{'a':1}", "{\"a\":1", "01",
                           "\"a\x01\"", "1e400", "\xEF\xBB\xBF{}", "[1]\xEF\xBB\xBF", "NaN"}) {
    Result<Value> got = parse(text);
    ASSERT_FALSE(got) << text;
    EXPECT_FALSE(got.error().text().empty());
    EXPECT_EQ(got.error().text().find("[json.exception"), std::string::npos) << got.error().text();
  }
}

// Configuration files hold secrets: an error says where and what, never what was read.
TEST(JsonParser, ErrorsTellPositionAndKindButNoContent) {
  for (const char* text :
       {R"({"enrollment_token": "Tok3nMark)", R"({"enrollment_token": Tok3nMark})",
        "{\"enrollment_token\": \"Tok3nMark\x01\"}", R"({"enrollment_token": "Tok3nMark\q"})",
        "[1e99999Tok3nMark]", "[-Tok3nMark]"}) {
    Result<Value> got = parse(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error().text().find("Tok3n"), std::string::npos) << got.error().text();
    // Either way of giving a position will do. The inputs hold no line break, so a line number can
    // only be 1.
    EXPECT_TRUE(got.error().text().find("line 1, column ") != std::string::npos ||
                got.error().text().find("at byte ") != std::string::npos)
        << got.error().text();
  }
}

TEST(JsonParser, KeepsMemberOrderAndRepeats) {
  Result<Value> got = parse(R"({"b":1,"a":{"x":null},"b":3})");
  ASSERT_TRUE(got);
  const Value::Object& members = *got->object();
  // Stops the test here on a wrong count, since the indexing below would run past the end.
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "b");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[2].key, "b");
  // find searches from the back, so the second "b" with 3 hides the first with 1.
  EXPECT_EQ(*got->find("b"), num("3"));
}

TEST(JsonParser, InvalidTextInStringsBecomesReplacementCharacter) {
  struct Case {
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {"\"a\xFF"
       "b\"",
       "a\uFFFDb"},
      {"\"\xC3\"", "\uFFFD"},
      {R"("\ud83d\ude00")", "\U0001F600"},
      {R"("\ud800")", "\uFFFD"},
      {R"("\udc00x")", "\uFFFDx"},
      {R"("\ud800\u0041")", "\uFFFDA"},
      {R"("\ud800\ud800\udc00")", "\uFFFD\U00010000"},
      {R"("\\ud800")", "\\ud800"},  // an escaped backslash, not an escape
      {R"("\"\ud800")", "\"\uFFFD"},
  };
  for (const Case& c : cases) {
    Result<Value> got = parse(c.text);
    ASSERT_TRUE(got) << c.text << ": " << got.error().text();
    EXPECT_EQ(got->string() ? *got->string() : "(not a string)", c.value) << c.text;
  }
  // Member names get the same replacement as string values, so a lookup needs the replaced name.
  Result<Value> key = parse("{\"k\xFF\":1}");
  ASSERT_TRUE(key);
  EXPECT_NE(key->find("k\uFFFD"), nullptr);
}

TEST(JsonParser, LimitsNesting) {
  const auto nested = [](std::size_t depth, const char* open, const char* close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  // The number in the middle is not a level of its own: 1000 brackets around it pass, 1001 fail.
  EXPECT_TRUE(parse(nested(kMaxDepth, "[", "]")));
  EXPECT_TRUE(parse(nested(kMaxDepth, "{\"a\":", "}")));
  Result<Value> deep = parse(nested(kMaxDepth + 1, "[", "]"));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().text(), "nesting deeper than 1000 levels");
  EXPECT_FALSE(parse(std::string(100000, '[')));
}

}  // namespace
}  // namespace tarnview::base::json
