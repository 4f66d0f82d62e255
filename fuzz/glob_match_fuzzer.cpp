// Shell patterns over file names, as the disk and package collectors match them. The input is
// the pattern, a NUL, then the name; each is tried with either path separator.
#include <string>

#include "base/text/glob_match.h"
#include "fuzz_expect.h"

namespace {

using tarnview::base::GlobMatch;

// A pattern that matches the text alone: each wildcard character in a bracket of its own.
std::string literalPattern(std::string_view text) {
  std::string pattern;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

GlobMatch matchedIf(bool holds) { return holds ? GlobMatch::Matched : GlobMatch::NotMatched; }

void check(std::string_view pattern, std::string_view name, char separator) {
  using namespace tarnview;
  using base::matchGlob;
  const GlobMatch result = matchGlob(pattern, name, separator);
  // The collectors test a pattern once against an empty name and then trust it.
  fuzz::expect((result == GlobMatch::Malformed) ==
                   (matchGlob(pattern, "", separator) == GlobMatch::Malformed),
               "a malformed pattern is reported whatever the name");
  if (!base::hasGlobWildcard(pattern)) {
    fuzz::expect(result == matchedIf(name == pattern),
                 "a pattern without wildcards matches exactly itself");
  }
  const bool crossesNothing = name.find(separator) == std::string_view::npos;
  if (!pattern.empty() && pattern.find_first_not_of('*') == std::string_view::npos) {
    fuzz::expect(result == matchedIf(crossesNothing),
                 "stars alone match every name without a separator");
  }

  const std::string literal = literalPattern(name);
  fuzz::expect(matchGlob(literal, name, separator) == GlobMatch::Matched,
               "a name with its wildcards bracketed matches itself");
  fuzz::expect(matchGlob(literal, pattern, separator) == matchedIf(pattern == name),
               "a name with its wildcards bracketed matches nothing else");
  if (crossesNothing) {
    const std::size_t half = name.size() / 2;
    const std::string head = literalPattern(name.substr(0, half));
    const std::string tail = literalPattern(name.substr(half));
    fuzz::expect(matchGlob("*" + tail, name, separator) == GlobMatch::Matched &&
                     matchGlob(head + "*", name, separator) == GlobMatch::Matched &&
                     matchGlob("*" + literalPattern(name.substr(half / 2, half)) + "*", name,
                               separator) == GlobMatch::Matched,
                 "a star stands for any run of the name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = tarnview::fuzz::textOf(data, size);
  const std::size_t split = std::min(text.find('\0'), text.size());
  const std::string_view pattern = text.substr(0, split);
  const std::string_view name = text.substr(std::min(split + 1, text.size()));
  check(pattern, name, '/');
  check(pattern, name, '\\');
  return 0;
}
