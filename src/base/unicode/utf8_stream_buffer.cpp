#include "base/unicode/utf8_stream_buffer.h"

#include <utility>

namespace tarnview::base {
namespace {

// Past this many bytes held, whole sequences are passed on without waiting for a flush.
constexpr std::size_t kHeldLimit = 8 * 1024;

// How many bytes a sequence that starts with lead has, or 0 when lead cannot start one.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of bytes without a sequence that was begun at the end but not finished.
std::size_t wholeLength(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (isContinuation(byte)) continue;
    const std::size_t needed = sequenceLength(byte);
    return needed > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

}  // namespace

Utf8StreamBuffer::Utf8StreamBuffer(Sink sink) : sink_(std::move(sink)) {}

Utf8StreamBuffer::~Utf8StreamBuffer() {
  if (!held_.empty()) sink_(held_);
}

Utf8StreamBuffer::int_type Utf8StreamBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  held_ += traits_type::to_char_type(c);
  if (held_.size() >= kHeldLimit && !passWholeSequences()) return traits_type::eof();
  return c;
}

std::streamsize Utf8StreamBuffer::xsputn(const char* bytes, std::streamsize count) {
  held_.append(bytes, static_cast<std::size_t>(count));
  if (held_.size() >= kHeldLimit && !passWholeSequences()) return 0;
  return count;
}

int Utf8StreamBuffer::sync() { return passWholeSequences() ? 0 : -1; }

bool Utf8StreamBuffer::passWholeSequences() {
  const std::size_t whole = wholeLength(held_);
  if (whole == 0) return true;
  const bool written = sink_(std::string_view(held_).substr(0, whole));
  held_.erase(0, whole);
  return written;
}

}  // namespace tarnview::base
