#include "base/text/glob_match.h"

#include "base/unicode/utf8.h"

namespace tarnview::base {
namespace {

// A run of stars and the literal text up to the next star outside a bracket.
struct Chunk {
  bool star = false;
  std::string_view text;
};

Chunk nextChunk(std::string_view& pattern) {
  Chunk chunk;
  while (!pattern.empty() && pattern.front() == '*') {
    pattern.remove_prefix(1);
    chunk.star = true;
  }
  bool inBracket = false;
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '[') inBracket = true;
    if (c == ']') inBracket = false;
    if (c == '*' && !inBracket) break;
  }
  chunk.text = pattern.substr(0, i);
  pattern.remove_prefix(i);
  return chunk;
}

bool invalidRune(std::string_view text, const base::utf8::Rune& rune) {
  return rune.value == base::utf8::kReplacement && rune.width == 1 &&
         static_cast<unsigned char>(text[0]) >= 0x80;
}

// One end of a range inside brackets; false when the bracket is malformed.
bool takeRangeEnd(std::string_view& chunk, char32_t& rune) {
  if (chunk.empty() || chunk.front() == '-' || chunk.front() == ']') return false;
  const base::utf8::Rune r = base::utf8::decode(chunk, 0);
  if (invalidRune(chunk, r)) return false;
  chunk.remove_prefix(r.width);
  rune = r.value;
  return !chunk.empty();
}

// Reads "[...]" at the front of the chunk; `matched` tells whether `rune` is in the set.
bool takeBracket(std::string_view& chunk, char32_t rune, bool& matched) {
  chunk.remove_prefix(1);
  bool negated = false;
  if (!chunk.empty() && chunk.front() == '^') {
    negated = true;
    chunk.remove_prefix(1);
  }
  bool inSet = false;
  for (int ranges = 0;; ++ranges) {
    if (!chunk.empty() && chunk.front() == ']' && ranges > 0) {
      chunk.remove_prefix(1);
      break;
    }
    char32_t low = 0;
    if (!takeRangeEnd(chunk, low)) return false;
    char32_t high = low;
    if (chunk.front() == '-') {
      chunk.remove_prefix(1);
      if (!takeRangeEnd(chunk, high)) return false;
    }
    if (low <= rune && rune <= high) inSet = true;
  }
  matched = inSet != negated;
  return true;
}

// Matches the chunk at the front of `name`. After a mismatch the rest of the chunk is still
// read, so that a malformed bracket is reported however the name looks.
GlobMatch matchChunk(std::string_view chunk, std::string_view& name, char separator) {
  bool failed = false;
  while (!chunk.empty()) {
    if (!failed && name.empty()) failed = true;
    const char c = chunk.front();
    if (c == '[') {
      char32_t rune = 0;
      if (!failed) {
        const base::utf8::Rune r = base::utf8::decode(name, 0);
        rune = r.value;
        name.remove_prefix(r.width);
      }
      bool matched = false;
      if (!takeBracket(chunk, rune, matched)) return GlobMatch::Malformed;
      if (!matched) failed = true;
    } else if (c == '?') {
      if (!failed) {
        if (name.front() == separator) failed = true;
        name.remove_prefix(base::utf8::decode(name, 0).width);
      }
      chunk.remove_prefix(1);
    } else {
      if (!failed) {
        if (c != name.front()) failed = true;
        name.remove_prefix(1);
      }
      chunk.remove_prefix(1);
    }
  }
  return failed ? GlobMatch::NotMatched : GlobMatch::Matched;
}

// After a mismatch: whether what is left of the pattern is well formed.
GlobMatch rejectUnlessMalformed(std::string_view pattern, char separator) {
  while (!pattern.empty()) {
    const Chunk chunk = nextChunk(pattern);
    std::string_view nothing;
    if (matchChunk(chunk.text, nothing, separator) == GlobMatch::Malformed) {
      return GlobMatch::Malformed;
    }
  }
  return GlobMatch::NotMatched;
}

// Tries the chunk at every later position the star can reach. Returns Matched with `name`
// advanced, or the reason it failed.
GlobMatch matchAfterStar(std::string_view chunk, std::string_view& name, bool lastChunk,
                         char separator) {
  for (std::size_t i = 0; i < name.size() && name[i] != separator; ++i) {
    std::string_view rest = name.substr(i + 1);
    const GlobMatch result = matchChunk(chunk, rest, separator);
    if (result == GlobMatch::Malformed) return result;
    if (result == GlobMatch::Matched && !(lastChunk && !rest.empty())) {
      name = rest;
      return GlobMatch::Matched;
    }
  }
  return GlobMatch::NotMatched;
}

}  // namespace

GlobMatch matchGlob(std::string_view pattern, std::string_view name, char separator) {
  while (!pattern.empty()) {
    const Chunk chunk = nextChunk(pattern);
    if (chunk.star && chunk.text.empty()) {
      // A trailing star takes the rest of the name unless it crosses a separator.
      return name.find(separator) == std::string_view::npos ? GlobMatch::Matched
                                                            : GlobMatch::NotMatched;
    }
    std::string_view rest = name;
    const GlobMatch here = matchChunk(chunk.text, rest, separator);
    if (here == GlobMatch::Matched && (rest.empty() || !pattern.empty())) {
      name = rest;
      continue;
    }
    if (here == GlobMatch::Malformed) return here;
    if (chunk.star) {
      const GlobMatch later = matchAfterStar(chunk.text, name, pattern.empty(), separator);
      if (later == GlobMatch::Malformed) return later;
      if (later == GlobMatch::Matched) continue;
    }
    return rejectUnlessMalformed(pattern, separator);
  }
  return name.empty() ? GlobMatch::Matched : GlobMatch::NotMatched;
}

bool hasGlobWildcard(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

}  // namespace tarnview::base
