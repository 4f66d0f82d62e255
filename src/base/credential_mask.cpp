/*
 * Replaces the password in each user:password@ part that follows a "://" with a fixed mask,
 * copying the rest of the text through unchanged.
 */
#include "base/credential_mask.h"

#include <algorithm>

namespace tarnview::base {
namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kMask = "xxxxx";

// Where the authority that starts at `from` can end at the latest.
std::size_t spanEnd(std::string_view text, std::size_t from) {
  const std::size_t nextUrl = text.find(kSchemeEnd, from);
  const std::size_t lineEnd = text.find_first_of("\r\n", from);
  // A search that finds nothing gives npos, the largest value, so min falls back to the text's
  // end.
  return std::min({nextUrl, lineEnd, text.size()});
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
    // Copying resumes at the '@' itself, which keeps it in the output.
    copied = start + lastAt;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace tarnview::base
