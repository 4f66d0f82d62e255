/*
 * Pins down how a number literal turns into a double at the edges of the range, and how members of
 * an object are found and removed when a key repeats.
 */
#include "base/json/json_value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnview::base::json {
namespace {

TEST(JsonValue, NumberToDouble) {
  struct Case {
    const char* literal;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"123", 123.0},
      {"-0.5", -0.5},
      {"1e3", 1000.0},
      {"0.1", 0.1},
      {"1e-400", 0.0},
      {"0.00001e-320", 0.0},  // too small: zero, not an error
      {"1e400", std::nullopt},
      {"-123e99999999999999999999", std::nullopt},
      {"12345678901234567890123", 1.2345678901234568e22},
  };
  for (const Case& c : cases) EXPECT_EQ(Number{c.literal}.toDouble(), c.value) << c.literal;
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign that survives underflow needs a check of
  // its own.
  EXPECT_TRUE(std::signbit(*Number{"-1e-400"}.toDouble()));
}

TEST(JsonValue, FindTakesTheLaterOfRepeatedMembersAndEraseRemovesAll) {
  Value object(Value::Object{
      {"a", Value(Number{"1"})}, {"b", Value(true)}, {"a", Value(std::string("later"))}});
  ASSERT_NE(object.find("a"), nullptr);
  EXPECT_EQ(*object.find("a")->string(), "later");
  EXPECT_EQ(object.find("A"), nullptr);  // exact names only
  EXPECT_TRUE(object.erase("a"));
  // Nothing is left to find, which shows that the first call took both "a" members.
  EXPECT_FALSE(object.erase("a"));
  EXPECT_EQ(object, Value(Value::Object{{"b", Value(true)}}));
  EXPECT_EQ(Value(true).find("a"), nullptr);
}

}  // namespace
}  // namespace tarnview::base::json
