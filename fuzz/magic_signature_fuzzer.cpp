// A file's leading bytes against a rule's signature: the first byte is the rule's offset (signed),
// the signature runs to the first newline (hexadecimal digits, or "safetensors"), the header is
// the rest.
#include <algorithm>
#include <string>

#include "collectors/disk/magic_signature.h"
#include "fuzz_expect.h"

namespace {

std::string hexOf(std::string_view bytes, const char* digits) {
  std::string hex;
  for (const char byte : bytes) {
    hex += digits[static_cast<unsigned char>(byte) >> 4];
    hex += digits[static_cast<unsigned char>(byte) & 0xF];
  }
  return hex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  using namespace tarnview::collectors;
  if (size == 0) return 0;
  const auto offset = static_cast<std::int8_t>(data[0]);
  const std::string_view rest = fuzz::textOf(data + 1, size - 1);
  const std::size_t newline = std::min(rest.find('\n'), rest.size());
  const std::string_view signature = rest.substr(0, newline);
  const std::string_view header = rest.substr(std::min(newline + 1, rest.size()));

  const bool matched = matchMagic(header, signature);
  fuzz::expect(!matched || matchMagic(std::string(header) + "\x7f\xff", signature),
               "a header that matches still matches with more bytes read");
  if (signature == kSafetensorsSignature) {
    fuzz::expect(!matched || (header.size() > 8 && header[8] == '{'),
                 "a safetensors header has its JSON after the length");
  } else {
    fuzz::expect(!matched || signature.size() / 2 <= header.size(),
                 "a signature longer than the header never matches");
  }
  fuzz::expect(offset <= 0 || static_cast<std::size_t>(offset) < header.size() ||
                   !matchMagicAt(header, signature, offset),
               "an offset past the header never matches");
  // The header's own leading bytes, written in either letter case, match it.
  const std::string_view lead = header.substr(0, static_cast<std::uint8_t>(offset) % 33);
  fuzz::expect(matchMagic(header, hexOf(lead, "0123456789abcdef")) &&
                   matchMagic(header, hexOf(lead, "0123456789ABCDEF")),
               "the header's leading bytes match it");
  return 0;
}
