/*
 * Classifies runes and maps their case by binary search in range tables. toLower and foldCase go
 * through map, while isSpace and isPrint only ask whether findRange finds a range; the string
 * functions decode one rune at a time and build on these. The tables must be sorted and free of
 * overlaps, because findRange examines a single range.
 */
#include "base/unicode.h"

#include <algorithm>

#include "base/unicode_tables.h"
#include "base/utf8.h"

namespace tarnview::base::unicode {
namespace {

// The range whose span holds rune, or nullptr.
template <class Range>
const Range* findRange(std::span<const Range> ranges, char32_t rune) {
  // Finds the first range that starts after rune, which leaves the one before it as the sole
  // candidate.
  auto after = std::upper_bound(ranges.begin(), ranges.end(), rune,
                                [](char32_t r, const Range& range) { return r < range.lo; });
  if (after == ranges.begin()) return nullptr;
  const Range& range = *(after - 1);
  return rune <= range.hi ? &range : nullptr;
}

char32_t map(std::span<const tables::MappingRange> ranges, char32_t rune) {
  const tables::MappingRange* range = findRange(ranges, rune);
  // With lo 0x100 and stride 2, 0x102 would be mapped and 0x101 returned unchanged.
  if (range == nullptr || (rune - range->lo) % range->stride != 0) return rune;
  return static_cast<char32_t>(static_cast<std::int64_t>(rune) + range->delta);
}

}  // namespace

char32_t toLower(char32_t rune) {
  if (rune < 0x80) return rune >= 'A' && rune <= 'Z' ? rune + ('a' - 'A') : rune;
  return map(tables::lower(), rune);
}

std::string toLower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Rune r = utf8::decode(text, i);
    utf8::append(out, toLower(r.value));
    i += r.width;
  }
  return out;
}

char32_t foldCase(char32_t rune) { return map(tables::fold(), rune); }

bool equalFold(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const utf8::Rune ra = utf8::decode(a, i);
    const utf8::Rune rb = utf8::decode(b, j);
    if (ra.value != rb.value && foldCase(ra.value) != foldCase(rb.value)) return false;
    i += ra.width;
    j += rb.width;
  }
  // Both texts must be used up, or a text would equal its own prefix.
  return i == a.size() && j == b.size();
}

bool isSpace(char32_t rune) { return findRange(tables::space(), rune) != nullptr; }

std::string_view trimSpace(std::string_view text) {
  // These start values leave begin at or past end when no rune is kept, so blank or empty text
  // gives an empty view.
  std::size_t begin = text.size(), end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Rune r = utf8::decode(text, i);
    if (!isSpace(r.value)) {
      begin = std::min(begin, i);
      end = i + r.width;
    }
    i += r.width;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

bool isPrint(char32_t rune) { return findRange(tables::print(), rune) != nullptr; }

}  // namespace tarnview::base::unicode
