#include "base/json/json_cut_array.h"

#include <gtest/gtest.h>

namespace tarnview::base::json {
namespace {

TEST(CloseCutArray, KeepsTheWholeElementsBeforeTheCut) {
  struct Case {
    std::string_view text;
    std::string closed;
  };
  const Case cases[] = {
      {R"([{"a":1},{"a":2},{"a":)", R"([{"a":1},{"a":2}])"},
      {R"([{"a":1},{"a":2})", R"([{"a":1},{"a":2}])"},
      {R"([{"a":1},)", R"([{"a":1}])"},
      // Brackets, quotes and commas inside strings do not end anything.
      {R"([{"s":"}],\"{"},{"s":"\u003c\\\"},{)", R"([{"s":"}],\"{"}])"},
      {R"([{"n":[1,{"m":2}]},[3,4],"text",12,{"cut":[5,)",
       R"([{"n":[1,{"m":2}]},[3,4],"text",12])"},
      {R"([12,3)", "[12]"},
      {R"( [{"a":"cut)", "[]"},
      {"[", "[]"},
      // A whole array stays as it is; what follows it is not part of it.
      {R"([{"a":1}] trailing)", R"([{"a":1}])"},
  };
  for (const Case& c : cases) EXPECT_EQ(closeCutArray(c.text), c.closed) << c.text;
}

TEST(CloseCutArray, ATextThatIsNoArrayGivesNothing) {
  for (std::string_view text : {"", "  ", R"({"a":[1,2)", "\"[\"", "x["}) {
    EXPECT_EQ(closeCutArray(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tarnview::base::json
