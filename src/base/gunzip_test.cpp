#include "base/gunzip.h"

#include <gtest/gtest.h>

#include "testsupport/gzip_fixtures.h"

namespace tarnview::base {
namespace {

using testsupport::bytesOf;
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

// A member holding nothing: 20 bytes that decode to no byte at all.
const std::string kGzipEmpty =
    bytesOf({0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
             0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});

std::string gunzipWhole(std::string_view compressed, std::size_t limit) {
  Gunzip gunzip(limit);
  gunzip.feed(compressed);
  return gunzip.takeDecoded();
}

// The same data arriving one byte at a time, as a slow server sends it.
std::string gunzipBytewise(std::string_view compressed, std::size_t limit) {
  Gunzip gunzip(limit);
  for (char c : compressed) {
    if (!gunzip.feed(std::string_view(&c, 1))) break;
  }
  return gunzip.takeDecoded();
}

TEST(Gunzip, DecodesUpToTheLimitWhateverThePieces) {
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
      {"an empty member between two", kGzipNamed + kGzipEmpty + kGzipNamed, 1000, "namednamed"},
      {"long back-references", kGzipManyLetters, 200000, std::string(100000, 'a')},
      {"cut at the limit", kGzipManyLetters, 65536, std::string(65536, 'a')},
      {"stored, cut at the limit", kGzipStored, 6, "stored"},
      {"dynamic, cut at the limit", kGzipSquares, 10, squares().substr(0, 10)},
      {"not gzip", "plain text", 1000, ""},
      {"zlib data without the gzip wrapper",
       bytesOf({0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}), 1000, ""},
      {"trailing bytes that are no member", kGzipNamed + "junk", 1000, "named"},
      {"empty", "", 1000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gunzipWhole(c.compressed, c.limit), c.decoded);
    EXPECT_EQ(gunzipBytewise(c.compressed, c.limit), c.decoded);
  }
}

// Reaching the limit ends decoding at once: feed says so, and nothing later is decoded.
TEST(Gunzip, StopsAtTheLimitAndIgnoresTheRest) {
  Gunzip gunzip(65536);
  EXPECT_FALSE(gunzip.feed(kGzipManyLetters));
  EXPECT_EQ(gunzip.decoded().size(), 65536u);
  EXPECT_FALSE(gunzip.feed(kGzipNamed));
  EXPECT_EQ(gunzip.decoded(), std::string(65536, 'a'));

  Gunzip below(1000);
  EXPECT_TRUE(below.feed(kGzipNamed));  // another member may follow
  EXPECT_TRUE(below.feed(kGzipStored));
  EXPECT_EQ(below.decoded(), "namedstored, not squeezed");
}

// Compressed data that decodes to (almost) nothing cannot keep the reader busy for ever.
TEST(Gunzip, EndsOnceTheCompressedDataPassesTheLimitAndItsSlack) {
  Gunzip gunzip(10);
  bool open = true;
  std::size_t fed = 0;
  while (open && fed < 200000) {
    open = gunzip.feed(kGzipEmpty);
    fed += kGzipEmpty.size();
  }
  EXPECT_FALSE(open);
  EXPECT_GT(fed, 10u + 65536u);
  EXPECT_LE(fed, 10u + 65536u + kGzipEmpty.size());
  EXPECT_EQ(gunzip.decoded(), "");
}

// Every cut of the data decodes to a prefix of the whole; damage, a bad checksum included,
// ends decoding without reading out of bounds and never yields more than the limit.
TEST(Gunzip, TruncatedOrDamagedDataGivesWhatCameBefore) {
  const std::string whole = squares();
  for (std::size_t size = 0; size < kGzipSquares.size(); ++size) {
    const std::string decoded = gunzipWhole(kGzipSquares.substr(0, size), 1000);
    ASSERT_EQ(decoded, whole.substr(0, decoded.size())) << "cut at " << size;
  }
  // Everything but the 8-byte trailer decodes in full.
  EXPECT_EQ(gunzipWhole(kGzipSquares.substr(0, kGzipSquares.size() - 8), 1000), whole);
  for (std::size_t at = 10; at < kGzipSquares.size(); ++at) {
    std::string damaged = kGzipSquares;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    EXPECT_LE(gunzipWhole(damaged, 1000).size(), 1000u);
  }
  // A wrong CRC-32 in the first member's trailer: its data stands, the next member is not read.
  std::string badChecksum = kGzipNamed;
  badChecksum[badChecksum.size() - 8] ^= 0x01;
  EXPECT_EQ(gunzipWhole(badChecksum + kGzipStored, 1000), "named");
}

}  // namespace
}  // namespace tarnview::base
