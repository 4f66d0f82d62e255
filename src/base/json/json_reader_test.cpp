/*
 * Decodes small documents into Doc and Item and checks the fields, or the exact error text.
 * bindDoc and bindItem connect keys to members, and decodeDoc wraps the decode call for documents
 * expected to succeed. Doc has fields of differing shapes, so one record can show how names are
 * matched, how repeats and null act and how paths are spelled. The last tests decode documents
 * without Doc: plain values, lists of records and free-form objects.
 */
#include "base/json/json_reader.h"

#include <gtest/gtest.h>

namespace tarnview::base::json {
namespace {

struct Item {
  std::string name;
  std::int64_t size = 0;
  std::vector<std::string> tags;
};

// Defaults matter here: a member that is ignored or null is recognised by its field still holding
// them.
struct Doc {
  std::string version;
  bool enabled = false;
  std::int64_t minMB = 0;
  double ratio = 0;
  std::optional<bool> flag;
  std::optional<std::int64_t> limit;
  std::vector<std::int64_t> ports;
  Raw raw;
  Item item;
  std::vector<Item> items;
  Value extra;
  std::string lower;  // "value"
  std::string upper;  // "VALUE"
};

// Serves a nested record, the elements of a list and whole documents alike, as each decoder makes
// its own Fields and calls it with the record to fill.
void bindItem(Fields& f, Item& i) {
  f.field("name", i.name);
  f.field("size", i.size);
  f.field("tags", i.tags);
}

// Order counts for the last two keys: "value" is bound before "VALUE", so a spelling that equals
// neither goes to lower.
void bindDoc(Fields& f, Doc& d) {
  f.field("version", d.version);
  f.field("enabled", d.enabled);
  f.field("min_mb", d.minMB);
  f.field("ratio", d.ratio);
  f.field("flag", d.flag);
  f.field("limit", d.limit);
  f.field("ports", d.ports);
  f.field("raw", d.raw);
  f.record("item", d.item, bindItem);
  f.list("items", d.items, bindItem);
  f.field("extra", d.extra);
  f.field("value", d.lower);
  f.field("VALUE", d.upper);
}

// A failed decode is reported without ending the test, and the caller goes on with a default Doc.
// The streamed message is evaluated only when the check fails, so error() is not asked of a
// success.
Doc decodeDoc(const std::string& text) {
  Result<Doc> doc = decode<Doc>(text, bindDoc);
  EXPECT_TRUE(doc) << text << ": " << doc.error().text();
  return doc.value_or(Doc{});
}

TEST(JsonReader, FillsFieldsOfEveryKind) {
  // The two integers at the ends of the signed 64-bit range must come through exactly, which a
  // detour over double would not manage for the upper one.
  const Doc d = decodeDoc(R"({
    "version": "2026.1", "enabled": true, "min_mb": -9223372036854775808, "ratio": 2.5,
    "flag": false, "limit": 9223372036854775807, "ports": [11434, 8080],
    "raw": [ 1, {"b" : "x"} ], "item": {"name": "a", "size": 3, "tags": ["t"]},
    "items": [{"name": "b"}, null, {"size": 7}], "extra": {"k": [1, null]}
  })");
  EXPECT_EQ(d.version, "2026.1");
  EXPECT_TRUE(d.enabled);
  EXPECT_EQ(d.minMB, INT64_MIN);
  EXPECT_EQ(d.ratio, 2.5);
  EXPECT_EQ(d.flag, false);
  EXPECT_EQ(d.limit, INT64_MAX);
  EXPECT_EQ(d.ports, (std::vector<std::int64_t>{11434, 8080}));
  // The white space of the source is gone, but the order of the content stays.
  EXPECT_EQ(d.raw.text, R"([1,{"b":"x"}])");
  EXPECT_EQ(d.item.name, "a");
  EXPECT_EQ(d.item.size, 3);
  EXPECT_EQ(d.item.tags, std::vector<std::string>{"t"});
  ASSERT_EQ(d.items.size(), 3u);
  EXPECT_EQ(d.items[0].name, "b");
  // The list is created with default records up front and null leaves a record alone, so a null
  // element still takes up a place.
  EXPECT_EQ(d.items[1].name, "");
  EXPECT_EQ(d.items[2].size, 7);
  ASSERT_NE(d.extra.find("k"), nullptr);
  EXPECT_EQ(d.extra.find("k")->array()->size(), 2u);
}

TEST(JsonReader, MatchesNamesExactlyElseBySimpleCaseFolding) {
  struct Case {
    const char* text;
    std::int64_t minMB;
  };
  // Dashes and underscores count; letter case does not.
  const Case cases[] = {
      {R"({"min_mb": 1})", 1}, {R"({"MIN_MB": 2})", 2}, {R"({"Min_Mb": 3})", 3},
      {R"({"minmb": 4})", 0},  {R"({"min-mb": 5})", 0},
  };
  // The last two rows name no field, so they are skipped as unknown and minMB keeps its 0.
  for (const Case& c : cases) EXPECT_EQ(decodeDoc(c.text).minMB, c.minMB) << c.text;

  // Folding has to work on code points, not just ASCII letters, at nested levels too.
  const Doc folds = decodeDoc("{\"ITEM\": {\"NAME\": \"n\", \"\u017Fize\": 4}}");
  EXPECT_EQ(folds.item.name, "n");
  EXPECT_EQ(folds.item.size, 4);  // long s U+017F folds with s

  // An exact name wins; otherwise the first field that folds equal.
  const Doc exact = decodeDoc(R"({"VALUE": "u", "value": "l"})");
  // The members come in the opposite order to the bindings, so this holds only if fields are found
  // by key and not by position.
  EXPECT_EQ(exact.lower, "l");
  EXPECT_EQ(exact.upper, "u");
  const Doc folded = decodeDoc(R"({"Value": "f"})");
  // "Value" equals neither key exactly and folds to both; the first one bound takes it.
  EXPECT_EQ(folded.lower, "f");
  EXPECT_EQ(folded.upper, "");
}

TEST(JsonReader, IgnoresUnknownMembersAtEveryLevel) {
  // Unknown members are passed over whatever their kind or depth, so a newer document still loads.
  const Doc d = decodeDoc(R"({"new": {"deep": [1, {"x": null}]}, "version": "v",
    "item": {"other": [true], "name": "a"}, "items": [{"future": "yes", "size": 2}]})");
  EXPECT_EQ(d.version, "v");
  EXPECT_EQ(d.item.name, "a");
  ASSERT_EQ(d.items.size(), 1u);
  EXPECT_EQ(d.items[0].size, 2);
}

TEST(JsonReader, RepeatedMembersAreDecodedAgain) {
  // "Version" folds to the same field as "version" and therefore counts as its repeat.
  const Doc d = decodeDoc(R"({
    "version": "a", "Version": "b",
    "item": {"name": "first", "size": 1}, "item": {"size": 2},
    "items": [{"name": "x"}, {"name": "y"}], "items": [{"size": 5}],
    "ports": [1, 2], "ports": [3]
  })");
  EXPECT_EQ(d.version, "b");
  EXPECT_EQ(d.item.name, "first");  // the same record again: unmentioned fields stay
  EXPECT_EQ(d.item.size, 2);
  ASSERT_EQ(d.items.size(), 1u);  // a list is replaced
  // The new list starts from default records, so neither "x" nor "y" shines through.
  EXPECT_EQ(d.items[0].name, "");
  EXPECT_EQ(d.items[0].size, 5);
  EXPECT_EQ(d.ports, std::vector<std::int64_t>{3});
}

TEST(JsonReader, NullLeavesValuesAndEmptiesContainers) {
  // Most members are set first and then repeated as null, which tells "left alone" from "never
  // filled": version keeps "v", while limit loses its 1.
  const Doc d = decodeDoc(R"({
    "version": "v", "version": null, "min_mb": 4, "min_mb": null, "enabled": true,
    "enabled": null, "item": {"name": "n"}, "item": null,
    "flag": true, "flag": null, "limit": 1, "limit": null, "ports": [1], "ports": null,
    "items": [{}], "items": null, "raw": null, "extra": {}, "extra": null
  })");
  EXPECT_EQ(d.version, "v");
  EXPECT_EQ(d.minMB, 4);
  EXPECT_TRUE(d.enabled);
  EXPECT_EQ(d.item.name, "n");
  EXPECT_EQ(d.flag, std::nullopt);
  EXPECT_EQ(d.limit, std::nullopt);
  EXPECT_TRUE(d.ports.empty());
  EXPECT_TRUE(d.items.empty());
  EXPECT_EQ(d.raw.text, "null");
  EXPECT_TRUE(d.extra.isNull());

  // Raw is the one field here that separates an absent member, empty text, from a null one.
  const Doc absent = decodeDoc("{}");
  EXPECT_EQ(absent.raw.text, "");
  EXPECT_EQ(absent.flag, std::nullopt);
  // A null document is accepted as a record with its defaults.
  EXPECT_TRUE(decode<Doc>("null", bindDoc));
}

TEST(JsonReader, ValueOfTheWrongKindRejectsTheDocument) {
  struct Case {
    const char* text;
    const char* error;
  };
  // 1.0 and 1e3 are whole numbers in value but not integer literals, so they are refused like 1.5.
  // The two long integers lie one step outside the signed 64-bit range. A wrong kind at the top
  // has an empty path, so its message starts straight with "expected".
  const Case cases[] = {
      {R"({"min_mb": "5"})", "min_mb: expected integer, got string"},
      {R"({"min_mb": 1.5})", "min_mb: expected integer, got number"},
      {R"({"min_mb": 1.0})", "min_mb: expected integer, got number"},
      {R"({"min_mb": 1e3})", "min_mb: expected integer, got number"},
      {R"({"min_mb": 9223372036854775808})", "min_mb: expected integer, got number"},
      {R"({"min_mb": -9223372036854775809})", "min_mb: expected integer, got number"},
      {R"({"version": 5})", "version: expected string, got number"},
      {R"({"enabled": "true"})", "enabled: expected boolean, got string"},
      {R"({"flag": 1})", "flag: expected boolean, got number"},
      {R"({"ratio": "1"})", "ratio: expected number, got string"},
      {R"({"ports": {}})", "ports: expected array, got object"},
      {R"({"ports": 11434})", "ports: expected array, got number"},
      {R"({"ports": [1, "2"]})", "ports[1]: expected integer, got string"},
      {R"({"item": []})", "item: expected object, got array"},
      {R"({"ITEM": {"Size": "x"}})", "item.size: expected integer, got string"},
      {R"({"items": [{}, {"tags": [true]}]})", "items[1].tags[0]: expected string, got boolean"},
      {R"({"items": ["a"]})", "items[0]: expected object, got string"},
      {R"({"version": "ok", "min_mb": false})", "min_mb: expected integer, got boolean"},
      {"[]", "expected object, got array"},
      {"\"text\"", "expected object, got string"},
  };
  for (const Case& c : cases) {
    Result<Doc> got = decode<Doc>(c.text, bindDoc);
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().text(), c.error) << c.text;
  }
  // Text after the value fails in parse, before any field is decoded.
  EXPECT_FALSE(decode<Doc>(R"({"version": "v"} {})", bindDoc));
}

TEST(JsonReader, DecodesDocumentsThatAreNotObjects) {
  EXPECT_EQ(decode<std::string>(R"("listening")"), "listening");
  // Null leaves the fresh string as it was created, empty.
  EXPECT_EQ(decode<std::string>("null"), "");
  EXPECT_EQ(decode<std::string>("\"a\xFF\""), "a\uFFFD");
  EXPECT_FALSE(decode<std::string>("[11434]"));
  EXPECT_EQ(decode<std::vector<std::int64_t>>("[11434, 8080]"),
            (std::vector<std::int64_t>{11434, 8080}));
  EXPECT_FALSE(decode<std::vector<std::int64_t>>("11434"));
  // One bad element rejects the list as a whole; the 1 before it is not handed out.
  EXPECT_FALSE(decode<std::vector<std::int64_t>>("[1, 2.5]"));
  EXPECT_FALSE(decode<std::vector<std::int64_t>>("{\"a\": 1}"));
}

TEST(JsonReader, DecodesListsOfRecords) {
  Result<std::vector<Item>> items =
      decodeRecords<Item>(R"([{"Name": "a"}, {"size": 2}])", bindItem);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].name, "a");
  EXPECT_EQ((*items)[1].size, 2);
  // For a list, null means no elements, not an error.
  EXPECT_EQ(decodeRecords<Item>("null", bindItem)->size(), 0u);
  Result<std::vector<Item>> single = decodeRecords<Item>(R"({"name": "a"})", bindItem);
  ASSERT_FALSE(single);
  EXPECT_EQ(single.error().text(), "expected array, got object");
  // With a list at the root the path begins with the index, and no dot precedes it.
  EXPECT_EQ(decodeRecords<Item>(R"([{"size": "1"}])", bindItem).error().text(),
            "[0].size: expected integer, got string");
}

TEST(JsonReader, DecodesObjectsOfAnyMembers) {
  Result<Value> answer = decodeObject(R"({"heartbeat_minutes": 0.5, "rules_outdated": true})");
  ASSERT_TRUE(answer);
  // 0.5 has an exact binary form, so comparing for equality is sound.
  EXPECT_EQ(answer->find("heartbeat_minutes")->number()->toDouble(), 0.5);
  // Null becomes an object without members, so callers can look up names without asking for the
  // kind first.
  EXPECT_EQ(decodeObject("null"), Value(Value::Object{}));
  Result<Value> array = decodeObject("[]");
  ASSERT_FALSE(array);
  EXPECT_EQ(array.error().text(), "expected object, got array");
  EXPECT_FALSE(decodeObject("{"));
}

}  // namespace
}  // namespace tarnview::base::json
