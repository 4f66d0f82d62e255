/*
 * Checks signature matching on headers built in memory, then header reading on temporary files.
 * The tables sit close to the limits: the shortest usable header, the largest safetensors length
 * and the last offset inside the header.
 */
#include "collectors/disk/magic_signature.h"

#include <gtest/gtest.h>

#include "testsupport/file_tree.h"

namespace tarnview::collectors {
namespace {

using tarnview::testsupport::FileTree;
using tarnview::testsupport::TempDir;

// A safetensors header: the JSON length as 8 little-endian bytes, then the JSON.
std::string safetensors(uint64_t length, char first = '{') {
  std::string header;
  // The lowest byte goes first: 100 becomes 0x64 and seven zero bytes.
  for (int i = 0; i < 8; ++i) header += static_cast<char>((length >> (8 * i)) & 0xff);
  header += first;
  header += "\"weight\":{}}";
  return header;
}

TEST(MatchMagic, HexSignatures) {
  const std::string gguf = "GGUF\x03\0\0\0 and more";
  struct Case {
    const char* signature;
    std::string header;
    bool want;
  };
  const Case cases[] = {
      {"47475546", gguf, true},
      {"47475546", "GGML....", false},
      {"4d5A71467044", "MZqFpD and the rest", true},  // either letter case
      {"08", std::string("\x08\x07\x12\x03", 4), true},
      {"4747554", gguf, false},  // odd length
      {"zz", gguf, false},
      {"", gguf, true},
      {"474755460300000000", "GGUF\x03", false},  // longer than the header
  };
  for (const Case& c : cases) EXPECT_EQ(matchMagic(c.header, c.signature), c.want) << c.signature;
}

TEST(MatchMagic, SafetensorsLayout) {
  const uint64_t k200MiB = 200ull * 1024 * 1024;
  struct Case {
    std::string header;
    bool want;
  };
  // The stated length is not compared with the bytes that follow, so a length of 1 passes although
  // the JSON is longer. Cut to 8 bytes the header lacks its "{"; with 9 it has just enough.
  const Case cases[] = {
      {safetensors(1), true},
      {safetensors(k200MiB - 1), true},
      {safetensors(0), false},
      {safetensors(k200MiB), false},
      {safetensors(UINT64_MAX), false},
      {safetensors(100, '['), false},
      {safetensors(100).substr(0, 8), false},
      {safetensors(100).substr(0, 9), true},
  };
  for (const Case& c : cases) EXPECT_EQ(matchMagic(c.header, "safetensors"), c.want) << c.header;
}

TEST(MatchMagic, OffsetsWithinTheHeader) {
  // 4 + 4 + 23 + 1 bytes put GGUF at offset 4 and "Z" (5a) at 31, the last valid offset.
  const std::string header = "....GGUF" + std::string(23, '.') + "Z";  // 32 bytes
  ASSERT_EQ(header.size(), 32u);
  struct Case {
    const char* signature;
    int64_t offset;
    bool want;
  };
  // "2e" is a dot, so the four leading dots match at 0, and at -7, which counts as the start. The
  // empty signature matches at 31 but not at 32, where the header has ended.
  const Case cases[] = {
      {"47475546", 4, true}, {"47475546", 0, false}, {"2e2e2e2e", 0, true}, {"2e2e2e2e", -7, true},
      {"5a", 31, true},      {"", 31, true},         {"", 32, false},       {"5a", 1000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchMagicAt(header, c.signature, c.offset), c.want)
        << c.signature << " at " << c.offset;
  }
}

TEST(ReadHeader, AtMostTheLengthAndAtLeastEightBytes) {
  TempDir temp;
  FileTree tree(temp);
  tree.file("seven", "1234567");
  tree.file("eight", "12345678");
  tree.file("long", std::string(100, 'x'));
  // Seven bytes are one short of the minimum; the next file meets it exactly and comes back whole
  // although 32 were asked for.
  EXPECT_FALSE(readHeader(tree.path("seven"), 32));
  EXPECT_EQ(readHeader(tree.path("eight"), 32), "12345678");
  EXPECT_EQ(readHeader(tree.path("long"), 32), std::string(32, 'x'));
  EXPECT_FALSE(readHeader(tree.path("missing"), 32));
  EXPECT_FALSE(readHeader(temp.path(), 32));  // a directory
}

}  // namespace
}  // namespace tarnview::collectors
