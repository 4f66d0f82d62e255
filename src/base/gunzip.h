#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct z_stream_s;

namespace tarnview::base {

// Decodes gzip data (one member or several in a row) as it arrives, into at most `limit` bytes.
// Decoding ends for good at the limit, at the first fault (not gzip, a corrupt stream, a bad
// checksum), or once the compressed data passes `limit` plus 64 KiB, more than data that does
// not compress needs; what was decoded until then is the result. A stream cut short leaves
// what its received part decodes to.
class Gunzip {
 public:
  explicit Gunzip(std::size_t limit);
  ~Gunzip();
  Gunzip(const Gunzip&) = delete;
  Gunzip& operator=(const Gunzip&) = delete;

  // Decodes the next piece of the compressed data; false once decoding has ended, after which
  // further pieces are ignored.
  bool feed(std::string_view piece);
  const std::string& decoded() const { return decoded_; }
  // The data fed so far ends where a member ends, and none of it was refused or cut.
  bool whole() const { return memberEnded_ && !ended_; }
  std::string takeDecoded() { return std::move(decoded_); }

 private:
  struct StreamDeleter {
    void operator()(z_stream_s* stream) const;
  };

  bool stop();

  std::unique_ptr<z_stream_s, StreamDeleter> stream_;
  std::size_t limit_;
  std::size_t compressedLimit_;
  std::size_t compressedSeen_ = 0;
  bool memberEnded_ = false;
  bool ended_ = false;
  std::string decoded_;
};

}  // namespace tarnview::base
