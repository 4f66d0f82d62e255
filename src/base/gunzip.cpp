#include "base/gunzip.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarnview::base {
namespace {

constexpr int kMaxCodeLength = 15;
constexpr int kEndOfBlock = 256;

constexpr std::array<uint16_t, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                               15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                               67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtraBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtraBits{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                     4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                     9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the lengths of its code-length code.
constexpr std::array<uint8_t, 19> kCodeLengthOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};

// Bits least significant first, as deflate packs them. Reading past the end marks a fault.
class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}

  uint32_t bits(int count) {
    uint32_t value = buffer_;
    while (available_ < count) {
      if (position_ >= data_.size()) {
        failed_ = true;
        return 0;
      }
      value |= static_cast<uint32_t>(static_cast<uint8_t>(data_[position_++])) << available_;
      available_ += 8;
    }
    buffer_ = value >> count;
    available_ -= count;
    return value & ((1u << count) - 1);
  }

  // Drops the bits left in the current byte.
  void alignToByte() {
    buffer_ = 0;
    available_ = 0;
  }

  // Whole bytes, after alignToByte; a view that ends early when the data does.
  std::string_view bytes(std::size_t count) {
    if (data_.size() - position_ < count) failed_ = true;
    std::string_view taken = data_.substr(position_, count);
    position_ += taken.size();
    return taken;
  }

  bool atEnd() const { return position_ >= data_.size(); }
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
  uint32_t buffer_ = 0;
  int available_ = 0;
  bool failed_ = false;
};

// A canonical Huffman code: how many codes each length has, and the symbols in code order.
struct HuffmanCode {
  std::array<uint16_t, kMaxCodeLength + 1> countPerLength{};
  std::vector<uint16_t> symbols;
};

// False for lengths that promise more codes than there are bit patterns.
bool buildCode(const uint8_t* lengths, std::size_t count, HuffmanCode& code) {
  code.countPerLength.fill(0);
  for (std::size_t s = 0; s < count; ++s) ++code.countPerLength[lengths[s]];
  int left = 1;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    left = left * 2 - code.countPerLength[length];
    if (left < 0) return false;
  }
  std::array<uint16_t, kMaxCodeLength + 2> offset{};
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    offset[length + 1] = static_cast<uint16_t>(offset[length] + code.countPerLength[length]);
  }
  code.symbols.assign(count, 0);
  for (std::size_t s = 0; s < count; ++s) {
    if (lengths[s] != 0) code.symbols[offset[lengths[s]]++] = static_cast<uint16_t>(s);
  }
  return true;
}

// The next symbol, or -1 for a bit pattern the code does not have.
int decodeSymbol(BitReader& in, const HuffmanCode& code) {
  int value = 0;  // the bits read so far, as a code
  int first = 0;  // the first code of the current length
  int index = 0;  // where the current length's symbols start
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    value |= static_cast<int>(in.bits(1));
    if (in.failed()) return -1;
    const int count = code.countPerLength[length];
    if (value - first < count) return code.symbols[index + value - first];
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return -1;
}

enum class Step { Continue, Stop };  // Stop: the limit was reached or the data is at fault

class Inflater {
 public:
  Inflater(std::string_view data, std::string& out, std::size_t limit)
      : in_(data), out_(out), limit_(limit) {}

  BitReader& input() { return in_; }

  // One member's deflate stream, block by block.
  Step inflate() {
    for (bool last = false; !last;) {
      last = in_.bits(1) == 1;
      const uint32_t type = in_.bits(2);
      if (in_.failed()) return Step::Stop;
      Step step = type == 0   ? storedBlock()
                  : type == 1 ? fixedBlock()
                  : type == 2 ? dynamicBlock()
                              : Step::Stop;
      if (step == Step::Stop) return Step::Stop;
    }
    return Step::Continue;
  }

 private:
  bool full() const { return out_.size() >= limit_; }

  Step storedBlock() {
    in_.alignToByte();
    const std::string_view header = in_.bytes(4);
    if (in_.failed()) return Step::Stop;
    const auto byte = [&](int i) { return static_cast<uint8_t>(header[i]); };
    const unsigned length = byte(0) | byte(1) << 8;
    const unsigned complement = byte(2) | byte(3) << 8;
    if ((length ^ 0xFFFFu) != complement) return Step::Stop;
    const std::string_view stored = in_.bytes(length);
    out_.append(stored.substr(0, limit_ - out_.size()));
    return in_.failed() || full() ? Step::Stop : Step::Continue;
  }

  Step fixedBlock() {
    static const auto codes = [] {
      std::array<uint8_t, 288 + 30> lengths{};
      for (int s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
      for (int s = 288; s < 288 + 30; ++s) lengths[s] = 5;
      std::pair<HuffmanCode, HuffmanCode> built;
      buildCode(lengths.data(), 288, built.first);
      buildCode(lengths.data() + 288, 30, built.second);
      return built;
    }();
    return compressedBlock(codes.first, codes.second);
  }

  Step dynamicBlock() {
    const std::size_t literalCount = in_.bits(5) + 257;
    const std::size_t distanceCount = in_.bits(5) + 1;
    const std::size_t codeLengthCount = in_.bits(4) + 4;
    std::array<uint8_t, 19> codeLengthLengths{};
    for (std::size_t i = 0; i < codeLengthCount; ++i) {
      codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in_.bits(3));
    }
    HuffmanCode codeLengthCode;
    if (in_.failed() || literalCount > 286 || distanceCount > 30 ||
        !buildCode(codeLengthLengths.data(), codeLengthLengths.size(), codeLengthCode)) {
      return Step::Stop;
    }
    std::vector<uint8_t> lengths;
    if (!readCodeLengths(codeLengthCode, literalCount + distanceCount, lengths)) return Step::Stop;
    HuffmanCode literals;
    HuffmanCode distances;
    if (lengths[kEndOfBlock] == 0 || !buildCode(lengths.data(), literalCount, literals) ||
        !buildCode(lengths.data() + literalCount, distanceCount, distances)) {
      return Step::Stop;
    }
    return compressedBlock(literals, distances);
  }

  // The literal/length and distance code lengths, with their run-length codes 16 to 18.
  bool readCodeLengths(const HuffmanCode& code, std::size_t total, std::vector<uint8_t>& lengths) {
    while (lengths.size() < total) {
      const int symbol = decodeSymbol(in_, code);
      if (symbol < 0) return false;
      if (symbol < 16) {
        lengths.push_back(static_cast<uint8_t>(symbol));
        continue;
      }
      uint8_t repeated = 0;
      std::size_t times;
      if (symbol == 16) {
        if (lengths.empty()) return false;
        repeated = lengths.back();
        times = 3 + in_.bits(2);
      } else {
        times = symbol == 17 ? 3 + in_.bits(3) : 11 + in_.bits(7);
      }
      if (in_.failed() || lengths.size() + times > total) return false;
      lengths.insert(lengths.end(), times, repeated);
    }
    return true;
  }

  Step compressedBlock(const HuffmanCode& literals, const HuffmanCode& distances) {
    for (;;) {
      const int symbol = decodeSymbol(in_, literals);
      if (symbol < 0) return Step::Stop;
      if (symbol == kEndOfBlock) return Step::Continue;
      if (symbol < kEndOfBlock) {
        out_ += static_cast<char>(symbol);
        if (full()) return Step::Stop;
        continue;
      }
      const std::size_t lengthSymbol = static_cast<std::size_t>(symbol - 257);
      if (lengthSymbol >= kLengthBase.size()) return Step::Stop;
      const std::size_t length =
          kLengthBase[lengthSymbol] + in_.bits(kLengthExtraBits[lengthSymbol]);
      const int distanceSymbol = decodeSymbol(in_, distances);
      if (distanceSymbol < 0 || distanceSymbol >= static_cast<int>(kDistanceBase.size())) {
        return Step::Stop;
      }
      const std::size_t distance =
          kDistanceBase[distanceSymbol] + in_.bits(kDistanceExtraBits[distanceSymbol]);
      if (in_.failed() || distance > out_.size()) return Step::Stop;
      // Byte by byte: the copy may overlap what it writes.
      for (std::size_t i = 0; i < length; ++i) {
        out_ += out_[out_.size() - distance];
        if (full()) return Step::Stop;
      }
    }
  }

  BitReader in_;
  std::string& out_;
  std::size_t limit_;
};

// Skips a member's header; false when it is not a gzip header.
bool skipHeader(BitReader& in) {
  constexpr uint8_t kExtra = 4, kName = 8, kComment = 16, kHeaderCrc = 2;
  const std::string_view fixed = in.bytes(10);
  if (in.failed() || fixed[0] != '\x1f' || fixed[1] != '\x8b' || fixed[2] != 8) return false;
  const auto flags = static_cast<uint8_t>(fixed[3]);
  if (flags & kExtra) {
    const std::string_view size = in.bytes(2);
    if (in.failed()) return false;
    in.bytes(static_cast<uint8_t>(size[0]) | static_cast<uint8_t>(size[1]) << 8);
  }
  for (uint8_t text : {kName, kComment}) {
    if (!(flags & text)) continue;
    while (!in.failed() && in.bytes(1) != std::string_view("\0", 1)) {
    }
  }
  if (flags & kHeaderCrc) in.bytes(2);
  return !in.failed();
}

}  // namespace

std::string gunzip(std::string_view compressed, std::size_t limit) {
  std::string out;
  if (limit == 0) return out;
  Inflater inflater(compressed, out, limit);
  BitReader& in = inflater.input();
  do {
    if (!skipHeader(in) || inflater.inflate() == Step::Stop) break;
    in.alignToByte();
    in.bytes(8);  // the checksum and size of the member
  } while (!in.failed() && !in.atEnd());
  return out;
}

}  // namespace tarnview::base
