#include "base/url/url_redaction.h"

#include "base/text/credential_mask.h"
#include "base/url/url.h"

namespace tarnview::base {

std::string redactedUrl(std::string_view text) {
  const auto url = URL::parse(text);
  if (!url) return "<url>";
  // A slash too many ("https:///user:pass@host") leaves the user information in the path,
  // where redacted() does not look.
  return maskCredentials(url->redacted());
}

}  // namespace tarnview::base
