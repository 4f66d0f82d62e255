#include "base/text/credential_mask.h"

#include <algorithm>

namespace tarnview::base {
namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kMask = "xxxxx";

// Where the authority that starts at `from` can end at the latest. The line end is looked for
// only up to the next URL, so a long line of URLs is read once, not once per URL.
std::size_t spanEnd(std::string_view text, std::size_t from) {
  const std::size_t nextUrl = std::min(text.find(kSchemeEnd, from), text.size());
  const std::size_t lineEnd = text.substr(from, nextUrl - from).find_first_of("\r\n");
  return lineEnd == std::string_view::npos ? nextUrl : from + lineEnd;
}

}  // namespace

std::string maskCredentials(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = text.find(kSchemeEnd); at != std::string_view::npos;
       at = text.find(kSchemeEnd, at)) {
    const std::size_t start = at + kSchemeEnd.size();
    const std::size_t end = spanEnd(text, start);
    at = end;
    const std::size_t lastAt = text.substr(start, end - start).rfind('@');
    if (lastAt == std::string_view::npos) continue;
    const std::string_view userInfo = text.substr(start, lastAt);
    const std::size_t colon = userInfo.find(':');
    if (colon == std::string_view::npos || userInfo.substr(colon + 1) == kMask) continue;
    out.append(text.substr(copied, start + colon + 1 - copied));
    out.append(kMask);
    copied = start + lastAt;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace tarnview::base
