#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

namespace tarnview::base {

// A stream buffer that passes what is written to it on to a sink in pieces that never split a
// UTF-8 sequence, for sinks that convert each piece on its own (a Windows console takes
// UTF-16). A sequence that a flush cuts waits for its remaining bytes; bytes that are no part
// of a sequence go on as they are, for the sink to replace. Only a sequence still unfinished
// when the buffer is destroyed is passed on cut.
class Utf8StreamBuffer : public std::streambuf {
 public:
  // Returns false when the piece could not be written.
  using Sink = std::function<bool(std::string_view piece)>;

  explicit Utf8StreamBuffer(Sink sink);
  ~Utf8StreamBuffer() override;
  Utf8StreamBuffer(const Utf8StreamBuffer&) = delete;
  Utf8StreamBuffer& operator=(const Utf8StreamBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Passes on every whole sequence held, keeping an unfinished one at the end.
  bool passWholeSequences();

  Sink sink_;
  std::string held_;
};

}  // namespace tarnview::base
