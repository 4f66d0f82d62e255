// Error texts and URLs on their way into a log: no password is left unmasked.
#include "agent/redact.h"
#include "base/text/credential_mask.h"
#include "base/url/url_redaction.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view text = fuzz::textOf(data, size);
  const std::string url = base::redactedUrl(text);
  fuzz::expect(base::maskCredentials(url) == url, "redactedUrl leaves no password");
  const std::string logged = agent::redactErr(base::Error(std::string(text))).text();
  fuzz::expect(base::maskCredentials(logged) == logged, "redactErr leaves no password");
  return 0;
}
