/*
 * Checks the exact text the writer gives in both styles, its escaping and number format, the
 * errors it reports, and the two ways of writing a parsed value. Most tests are tables of input
 * and expected text, run through a short chain of calls that ends in finish(). Comparing that
 * result with a string also demands success, because a result that holds an error equals no text.
 */
#include "base/json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/json_parser.h"

namespace tarnview::base::json {
namespace {

// Builds one document with the layout cases side by side: scalars, filled and empty containers,
// and an array nested two objects deep.
std::string sample(Style style) {
  Writer w(style);
  w.beginObject();
  w.key("a").integer(1);
  w.key("b").beginArray().integer(1).integer(-2).endArray();
  w.key("c").beginObject().endObject();
  w.key("d").beginArray().endArray();
  w.key("e").beginObject().key("f").null().key("g").beginArray().boolean(true).endArray();
  w.endObject();
  w.key("h").string("x");
  w.endObject();
  Result<std::string> text = w.finish();
  // The message is evaluated only when the check fails, so error() is not read from a good result.
  EXPECT_TRUE(text) << text.error().text();
  return text.value_or("");
}

TEST(JsonWriter, CompactForm) {
  EXPECT_EQ(sample(Style::Compact),
            R"({"a":1,"b":[1,-2],"c":{},"d":[],"e":{"f":null,"g":[true]},"h":"x"})");
}

TEST(JsonWriter, IndentedForm) {
  EXPECT_EQ(sample(Style::Indented), R"({
  "a": 1,
  "b": [
    1,
    -2
  ],
  "c": {},
  "d": [],
  "e": {
    "f": null,
    "g": [
      true
    ]
  },
  "h": "x"
})");
  // A top-level value gets no leading line break, and an empty array none between its brackets.
  EXPECT_EQ(Writer(Style::Indented).string("x").finish(), "\"x\"");
  EXPECT_EQ(Writer(Style::Indented).beginArray().endArray().finish(), "[]");
}

TEST(JsonWriter, EscapesStringsAndKeys) {
  struct Case {
    std::string in;
    const char* out;
  };
  // The explicit length 5 keeps the final NUL, at which a plain literal would end. The literal
  // with \xFF is split because the "b" after it would otherwise be read as another hex digit; its
  // last byte, \xC3, begins a sequence that the text cuts off.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\x01\b\f\x1F\0", 5), R"("\u0001\u0008\u000c\u001f\u0000")"},
      {"<a>&", R"("\u003ca\u003e\u0026")"},
      {"\u2028\u2029", R"("\u2028\u2029")"},
      // Bidirectional controls at both ends of each range, and their neighbours left alone.
      {"txt\u202E\u202Aexe.\u2066\u2069", R"("txt\u202e\u202aexe.\u2066\u2069")"},
      {"\u2029\u202F\u2065\u206A", "\"\\u2029\u202F\u2065\u206A\""},
      {"a\xFF"
       "b\xC3",
       R"("a\ufffdb\ufffd")"},
      {"caf\u00E9 \U0001F600 \x7F/", "\"caf\u00E9 \U0001F600 \\u007f/\""},
      // C1 controls (NEL, CSI, the last), the marks that reorder text; the joiners stay.
      {"\u0085\u009B\u009F\u00A0", "\"\\u0085\\u009b\\u009f\u00A0\""},
      {"\u061C\u200E\u200F\u200C\u200D", "\"\\u061c\\u200e\\u200f\u200C\u200D\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Writer().string(c.in).finish(), c.out) << c.in;
    // The expected text already has its quotes, so it serves as the key unchanged: keys are
    // escaped just like values.
    const std::string asKey = std::string("{").append(c.out).append(":null}");
    EXPECT_EQ(Writer().beginObject().key(c.in).null().endObject().finish(), asKey);
  }
}

TEST(JsonWriter, WritesDoublesAsShortestRoundTrip) {
  struct Case {
    double in;
    const char* out;
  };
  // 1e20 and 1e21, and 1e-6 and 1e-7, stand on either side of the changes between plain and
  // exponent form. 5e-324 and 1.7976931348623157e308 are the smallest and largest positive
  // doubles.
  const Case cases[] = {
      {10, "10"},
      {3.0, "3"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {123456.789, "123456.789"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {1e-6, "0.000001"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {2.5e-10, "2.5e-10"},
      {5e-324, "5e-324"},
      {-0.0, "-0"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.30000000000000004, "0.30000000000000004"},
  };
  // Comparing text also tells -0 from 0, which comparing doubles would not.
  for (const Case& c : cases) EXPECT_EQ(Writer().number(c.in).finish(), c.out) << c.out;
}

TEST(JsonWriter, ReportsWhatCannotBeWritten) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Writer writer;
  };
  // The chained calls return an lvalue reference to the temporary writer, so std::move is needed
  // to move its state into the case instead of copying it. Brackets are balanced where possible,
  // so that the named mistake alone causes the error.
  Case cases[] = {
      {"nan", std::move(Writer().beginArray().number(nan).endArray())},
      {"infinity", std::move(Writer().number(-inf))},
      {"value without key", std::move(Writer().beginObject().integer(1).endObject())},
      {"key outside object", std::move(Writer().beginArray().key("a").endArray())},
      {"key without value", std::move(Writer().beginObject().key("a").endObject())},
      {"unclosed", std::move(Writer().beginObject())},
      {"wrong end", std::move(Writer().beginArray().endObject())},
      {"two documents", std::move(Writer().integer(1).integer(2))},
      {"nothing", Writer()},
      {"invalid raw", std::move(Writer().raw("{\"a\":"))},
  };
  for (Case& c : cases) {
    Result<std::string> text = c.writer.finish();
    EXPECT_FALSE(text) << c.name << ": " << text.value_or("");
  }
  EXPECT_EQ(Writer().number(nan).finish().error().text(), "unsupported number NaN");
}

TEST(JsonWriter, InsertsRawValuesInTheWritersStyle) {
  // The odd spacing and the bare "<" must change, while the trailing zero, the member order and
  // the repeated "b" must stay.
  const char* raw = "[ 1.50, {\"b\" : \"<\", \"a\" : null, \"b\" : 2} ]";
  EXPECT_EQ(Writer().beginObject().key("r").raw(raw).endObject().finish(),
            R"({"r":[1.50,{"b":"\u003c","a":null,"b":2}]})");
  EXPECT_EQ(Writer(Style::Indented).beginObject().key("r").raw(raw).endObject().finish(), R"({
  "r": [
    1.50,
    {
      "b": "\u003c",
      "a": null,
      "b": 2
    }
  ]
})");
}

TEST(JsonWriter, WritesGenericValuesLikeMaps) {
  Result<Value> value = parse(
      R"({"server_url": "https://c", "heartbeat_minutes": 10, "group": "lab",
          "z": {"y": 1e2, "x": [0.50, 12345678901234567890123]}, "group": "later"})");
  // Stops the test on a parse error, since dereferencing a failed result below would be undefined.
  ASSERT_TRUE(value);
  EXPECT_EQ(encodeSorted(*value, Style::Compact),
            R"({"group":"later","heartbeat_minutes":10,"server_url":"https://c",)"
            R"("z":{"x":[0.5,1.2345678901234568e+22],"y":100}})");
  EXPECT_EQ(encodeSorted(*value, Style::Indented), R"({
  "group": "later",
  "heartbeat_minutes": 10,
  "server_url": "https://c",
  "z": {
    "x": [
      0.5,
      1.2345678901234568e+22
    ],
    "y": 100
  }
})");
  // Keys sort by their bytes: upper case before lower case, ASCII before the rest.
  Result<Value> keys = parse(R"({"b": 1, "\u00e9": 2, "B": 3, "a": 4})");
  ASSERT_TRUE(keys);
  // The first bytes are 0x42, 0x61, 0x62 and 0xC3; the last sorts at the end only when bytes
  // compare as unsigned.
  EXPECT_EQ(encodeSorted(*keys, Style::Compact), "{\"B\":3,\"a\":4,\"b\":1,\"\u00e9\":2}");
  // This value is built by hand, without the parser, so its literal can be something that gives no
  // double.
  EXPECT_FALSE(encodeSorted(Value(Number{"x"}), Style::Compact));
}

}  // namespace
}  // namespace tarnview::base::json
