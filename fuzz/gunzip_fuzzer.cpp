// A probe's gzip answer: decoded within the probe's limit, and the same however the network cut
// it into pieces.
#include <algorithm>

#include "base/gunzip.h"
#include "collectors/network/http_prober.h"
#include "fuzz_expect.h"

namespace {

std::string decodeWhole(std::string_view compressed) {
  tarnview::base::Gunzip gunzip(tarnview::collectors::kProbeBodyLimit);
  gunzip.feed(compressed);
  return gunzip.takeDecoded();
}

// Pieces of 1, 2, 3 ... 97 bytes, then again from 1, as a slow connection might hand them over.
std::string decodeInPieces(std::string_view compressed) {
  tarnview::base::Gunzip gunzip(tarnview::collectors::kProbeBodyLimit);
  for (std::size_t at = 0, piece = 1; at < compressed.size(); at += piece, piece = piece % 97 + 1) {
    if (!gunzip.feed(compressed.substr(at, piece))) break;
  }
  return gunzip.takeDecoded();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view compressed = fuzz::textOf(data, size);
  const std::string whole = decodeWhole(compressed);
  fuzz::expect(whole.size() <= collectors::kProbeBodyLimit, "the decoded body keeps the limit");
  fuzz::expect(decodeInPieces(compressed) == whole, "the pieces decode as the whole does");
  return 0;
}
