// URLs from configuration, policy, the environment and the console: the canonical form parses
// back to itself, and the redacted form keeps everything but the password.
#include "base/url/url.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  base::Result<base::URL> url = base::URL::parse(fuzz::textOf(data, size));
  if (!url) return 0;
  (void)url->portNumber();
  const std::string canonical = url->toString();
  base::Result<base::URL> again = base::URL::parse(canonical);
  fuzz::expect(again && again->toString() == canonical, "the canonical form parses to itself");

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
