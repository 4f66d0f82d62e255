// The console's answer to a rule download. The input's first line is the signature header, the
// rest the body.
#include "base/unicode/unicode.h"
#include "canned_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  static fuzz::CannedAnswer answer;
  transport::Client& client = fuzz::clientAnswering(answer);
  const std::string_view text = fuzz::textOf(data, size);
  const std::size_t lineEnd = std::min(text.find('\n'), text.size());
  answer.headers = {{"X-Rules-Signature", std::string(text.substr(0, lineEnd))}};
  // Without a newline the whole input is the header and the body is empty. For "ab", lineEnd is 2
  // and the start is held at 2 instead of 3, since substr throws when its start lies past the end.
  answer.body = text.substr(std::min(lineEnd + 1, text.size()));
  base::Result<transport::RulesDownload> download = client.FetchRules();
  if (!download) return 0;
  // A signature covers exact bytes, so even a changed line ending in the pack would make it fail
  // to verify.
  fuzz::expect(download->pack == answer.body, "the pack is the body exactly as received");
  fuzz::expect(!download->version.empty(), "a downloaded pack has a version");
  fuzz::expect(!download->signature.empty() &&
                   base::unicode::trimSpace(download->signature) == download->signature,
               "the signature is present and trimmed");
  return 0;
}
