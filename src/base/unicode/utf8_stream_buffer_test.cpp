/*
 * Writes through a std::ostream into the buffer and records each piece that reaches the sink, then
 * checks both the pieces and their concatenation. Some checks run while the buffer is alive and
 * others after its scope ends, because its destructor passes on whatever is still held. The order
 * of declaration matters for the same reason: the recorder comes before the buffer and so outlives
 * it.
 */
#include "base/unicode/utf8_stream_buffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "base/unicode/utf8.h"

namespace tarnview::base {
namespace {

struct Pieces {
  std::vector<std::string> list;
  Utf8StreamBuffer::Sink sink() {
    // The lambda holds this, so the Pieces object must stay in place while a buffer uses the sink.
    return [this](std::string_view piece) {
      list.emplace_back(piece);
      return true;
    };
  }
  std::string joined() const {
    std::string all;
    for (const std::string& piece : list) all += piece;
    return all;
  }
};

// "…" (3 bytes), "µ" (2), "😀" (4), each written one byte at a time with a flush after every
// byte, as std::cerr does after every output.
TEST(Utf8StreamBuffer, ASequenceCutByAFlushWaitsForItsRest) {
  const std::string text = "a\xe2\x80\xa6 12\xc2\xb5s \xf0\x9f\x98\x80!";
  Pieces pieces;
  {
    Utf8StreamBuffer buffer(pieces.sink());
    std::ostream out(&buffer);
    // For the four-byte character the first three flushes find nothing whole to pass, and the
    // fourth passes it in one piece.
    for (const char byte : text) out << byte << std::flush;
  }
  EXPECT_EQ(pieces.joined(), text);
  for (const std::string& piece : pieces.list) EXPECT_TRUE(utf8::valid(piece)) << piece;
  EXPECT_THAT(pieces.list, ::testing::Contains("\xf0\x9f\x98\x80"));
}

// Bytes that belong to no sequence are not held back: the sink shows them as replacements.
TEST(Utf8StreamBuffer, InvalidBytesGoOnAsTheyAre) {
  // The literal before "A" is split so that the hex escape does not take in the letter. In each
  // case the tail is complete or cannot be completed, such as a surplus continuation byte, so the
  // flush has nothing to wait for.
  const char* cases[] = {"\xff",
                         "x\x80",
                         "\xe2\x82"
                         "A",
                         "\xc0\xaf",
                         "\xf0\x9f\x98\x80\x80",
                         "\xed\xa0\x80"};
  for (const char* text : cases) {
    Pieces pieces;
    Utf8StreamBuffer buffer(pieces.sink());
    std::ostream out(&buffer);
    out << text << std::flush;
    // Compared before the buffer is destroyed, so the destructor cannot have supplied missing
    // bytes.
    EXPECT_EQ(pieces.joined(), text) << text;
  }
}

TEST(Utf8StreamBuffer, HoldsAnUnfinishedSequenceUntilDestroyed) {
  Pieces pieces;
  {
    Utf8StreamBuffer buffer(pieces.sink());
    std::ostream out(&buffer);
    out << "ok \xe2\x80" << std::flush;
    // The flush passes "ok " and keeps E2 80, two bytes of a three-byte sequence.
    EXPECT_EQ(pieces.joined(), "ok ");
  }
  EXPECT_EQ(pieces.joined(), "ok \xe2\x80");
}

TEST(Utf8StreamBuffer, LargeWritesGoOnWithoutAFlushAndWhole) {
  std::string text;
  while (text.size() < 40000) text += "\xc2\xb5";
  text = "x" + text;  // so that the pieces' ends would fall inside sequences
  Pieces pieces;
  Utf8StreamBuffer buffer(pieces.sink());
  std::ostream out(&buffer);
  // Nine writes make 9000 bytes, past the limit of 8192. After the "x" the last of them is the
  // first half of a pair, so 8999 go on and one is held.
  for (std::size_t at = 0; at < text.size(); at += 1000) {
    out.write(text.data() + at,
              static_cast<std::streamsize>(std::min<std::size_t>(1000, text.size() - at)));
  }
  EXPECT_GE(pieces.list.size(), 2u);
  for (const std::string& piece : pieces.list) EXPECT_TRUE(utf8::valid(piece));
  out << std::flush;
  EXPECT_EQ(pieces.joined(), text);
}

TEST(Utf8StreamBuffer, AFailingSinkFailsTheStream) {
  Utf8StreamBuffer buffer([](std::string_view) { return false; });
  std::ostream out(&buffer);
  // Four bytes are far below the held limit, so it is the flush that calls the sink; sync returns
  // -1 and the stream sets badbit.
  out << "text" << std::flush;
  EXPECT_TRUE(out.bad());
}

}  // namespace
}  // namespace tarnview::base
