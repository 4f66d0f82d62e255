// URLs from configuration, policy, the environment and the console: the canonical form parses
// back to itself, and the redacted form keeps everything but the password.
#include <algorithm>

#include "base/url.h"
#include "fuzz_expect.h"

namespace {

// The canonical form escapes a byte above 0x7F in an IPv6 zone ("[fe80::1%25eth\xA7]") as %A7,
// which the parser, like Go's, then refuses in a zone: the one place where the text form does
// not read back.
bool zoneHasHighByte(const std::string& host) {
  const std::size_t zone = host.find('%');
  return zone != std::string::npos &&
         std::any_of(host.begin() + zone, host.end(), [](char c) { return c & 0x80; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  base::Result<base::URL> url = base::URL::parse(fuzz::textOf(data, size));
  if (!url) return 0;
  (void)url->portNumber();
  const std::string canonical = url->toString();
  base::Result<base::URL> again = base::URL::parse(canonical);
  if (!zoneHasHighByte(url->host)) {
    fuzz::expect(again && again->toString() == canonical, "the canonical form parses to itself");
  }

  const std::string redacted = url->redacted();
  if (!url->user || !url->user->hasPassword) {
    fuzz::expect(redacted == canonical, "a URL without a password is redacted to itself");
    return 0;
  }
  base::Result<base::URL> shown = base::URL::parse(redacted);
  fuzz::expect(shown && shown->user && shown->user->password == "xxxxx",
               "the redacted form carries the mask as its password");
  fuzz::expect(shown->user->username == url->user->username && shown->host == url->host &&
                   shown->path == url->path && shown->rawQuery == url->rawQuery,
               "the redacted form keeps the rest of the URL");
  return 0;
}
