#include "base/gunzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace tarnview::base {
namespace {

constexpr std::size_t kOutputChunk = 16384;
// Block and header overhead of gzip data that does not compress, with room to spare.
constexpr std::size_t kCompressedSlack = 65536;
// 16 added to the window size makes zlib read the gzip wrapper, and only that.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

}  // namespace

void Gunzip::StreamDeleter::operator()(z_stream_s* stream) const {
  inflateEnd(stream);
  delete stream;
}

Gunzip::Gunzip(std::size_t limit) : limit_(limit), compressedLimit_(limit + kCompressedSlack) {
  auto* stream = new z_stream{};
  if (inflateInit2(stream, kGzipWindowBits) != Z_OK) {
    delete stream;  // nothing to end: the stream was never set up
    ended_ = true;
    return;
  }
  stream_.reset(stream);
}

Gunzip::~Gunzip() = default;

bool Gunzip::stop() {
  ended_ = true;
  return false;
}

bool Gunzip::feed(std::string_view piece) {
  if (ended_) return false;
  compressedSeen_ += piece.size();
  if (compressedSeen_ > compressedLimit_) return stop();
  if (piece.empty()) return true;
  z_stream& stream = *stream_;
  // A member that ended with the previous piece may be followed by another.
  if (memberEnded_ && inflateReset(&stream) != Z_OK) return stop();
  memberEnded_ = false;
  // Pieces come from network reads, far below what zlib's unsigned counts can hold.
  if (piece.size() > UINT_MAX) return stop();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
  stream.avail_in = static_cast<uInt>(piece.size());
  char out[kOutputChunk];
  for (;;) {
    // Never more output than the limit leaves room for: the rest of the stream is not decoded.
    if (decoded_.size() >= limit_) return stop();
    const auto room = static_cast<uInt>(std::min(sizeof out, limit_ - decoded_.size()));
    stream.next_out = reinterpret_cast<Bytef*>(out);
    stream.avail_out = room;
    const int result = inflate(&stream, Z_NO_FLUSH);
    decoded_.append(out, room - stream.avail_out);
    if (result == Z_STREAM_END) {
      if (stream.avail_in == 0) {
        memberEnded_ = true;
        return true;
      }
      if (inflateReset(&stream) != Z_OK) return stop();
      continue;
    }
    // Z_BUF_ERROR only says that no progress was possible without more input.
    if (result != Z_OK && result != Z_BUF_ERROR) return stop();
    if (stream.avail_in == 0 && stream.avail_out != 0) return true;
  }
}

}  // namespace tarnview::base
