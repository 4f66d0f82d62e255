#include "base/text/csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

using ::testing::ElementsAre;

TEST(Csv, ReadsQuotedAndUnquotedFieldsOfAnyCount) {
  const Result<std::vector<CsvRecord>> records = parseCsv(
      "\"ollama.exe\",\"4321\",\"Console\",\"1\",\"45,112 K\"\r\n"
      "\r\n"
      "plain, spaced ,\"say \"\"hi\"\"\",\n"
      "\"two\r\nlines\",\"\"\n"
      "last");
  ASSERT_TRUE(records) << records.error().text();
  EXPECT_THAT(*records, ElementsAre(ElementsAre("ollama.exe", "4321", "Console", "1", "45,112 K"),
                                    ElementsAre("plain", " spaced ", "say \"hi\"", ""),
                                    ElementsAre("two\nlines", ""), ElementsAre("last")));
}

TEST(Csv, SyntaxErrorsNameTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"a,b\nc\"d,e\n", "csv line 2: bare \" in unquoted field"},
      {"\"a\"b,c\n", "csv line 1: extraneous \" after quoted field"},
      {"ok\n\"never closed\nstill open\n", "csv line 2: quoted field is not closed"},
  };
  for (const auto& [text, error] : cases) {
    const Result<std::vector<CsvRecord>> records = parseCsv(text);
    ASSERT_FALSE(records) << text;
    EXPECT_EQ(records.error().text(), error);
  }
}

TEST(Csv, EmptyTextHasNoRecords) {
  const Result<std::vector<CsvRecord>> records = parseCsv("");
  ASSERT_TRUE(records);
  EXPECT_TRUE(records->empty());
}

}  // namespace
}  // namespace tarnview::base
