#include "base/gunzip.h"

#include <gtest/gtest.h>

#include "testsupport/gzip_fixtures.h"

namespace tarnview::base {
namespace {

using testsupport::kGzipManyLetters;
using testsupport::kGzipModels;
using testsupport::kGzipNamed;
using testsupport::kGzipSquares;
using testsupport::kGzipStored;

std::string squares() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += std::to_string(i * i) + ",";
  return text;
}

TEST(Gunzip, DecodesEveryBlockKindUpToTheLimit) {
  struct Case {
    const char* name;
    std::string compressed;
    std::size_t limit;
    std::string decoded;
  };
  const Case cases[] = {
      {"fixed Huffman", kGzipModels, 1000, R"({"object": "list", "data": [{"id": "gz-model"}]})"},
      {"dynamic Huffman", kGzipSquares, 1000, squares()},
      {"stored", kGzipStored, 1000, "stored, not squeezed"},
      {"file name in the header", kGzipNamed, 1000, "named"},
      {"two members", kGzipStored + kGzipNamed, 1000, "stored, not squeezednamed"},
      {"long back-references", kGzipManyLetters, 200000, std::string(100000, 'a')},
      {"cut at the limit", kGzipManyLetters, 65536, std::string(65536, 'a')},
      {"stored, cut at the limit", kGzipStored, 6, "stored"},
      {"dynamic, cut at the limit", kGzipSquares, 10, squares().substr(0, 10)},
      {"not gzip", "plain text", 1000, ""},
      {"trailing bytes that are no member", kGzipNamed + "junk", 1000, "named"},
      {"empty", "", 1000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gunzip(c.compressed, c.limit), c.decoded);
  }
}

// Every cut of the data decodes to a prefix of the whole, and no damage reads out of bounds.
TEST(Gunzip, TruncatedOrDamagedDataGivesWhatCameBefore) {
  const std::string whole = squares();
  for (std::size_t size = 0; size < kGzipSquares.size(); ++size) {
    const std::string decoded = gunzip(kGzipSquares.substr(0, size), 1000);
    ASSERT_EQ(decoded, whole.substr(0, decoded.size())) << "cut at " << size;
  }
  for (std::size_t at = 10; at < kGzipSquares.size(); ++at) {
    std::string damaged = kGzipSquares;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    EXPECT_LE(gunzip(damaged, 1000).size(), 1000u);
  }
}

}  // namespace
}  // namespace tarnview::base
