/*
 * Looks runes up in sorted range tables to map or classify them, and applies those lookups to
 * UTF-8 text one decoded rune at a time. The text functions advance by the width that decode
 * reports, which is 1 for an invalid byte, so they make progress on broken input too. Nothing is
 * kept between calls.
 */
#include "base/unicode/unicode.h"

#include <algorithm>

#include "base/unicode/unicode_tables.h"
#include "base/unicode/utf8.h"

namespace tarnview::base::unicode {
namespace {

// The range whose span holds rune, or nullptr.
template <class Range>
const Range* findRange(std::span<const Range> ranges, char32_t rune) {
  auto after = std::upper_bound(ranges.begin(), ranges.end(), rune,
                                [](char32_t r, const Range& range) { return r < range.lo; });
  // upper_bound gives the first range that starts after rune, so only the range before it can hold
  // rune; at the first range there is none before it.
  if (after == ranges.begin()) return nullptr;
  const Range& range = *(after - 1);
  return rune <= range.hi ? &range : nullptr;
}

char32_t map(std::span<const tables::MappingRange> ranges, char32_t rune) {
  const tables::MappingRange* range = findRange(ranges, rune);
  // A rune inside the span but off the stride has no mapping: with lo 0x100 and stride 2, 0x101 is
  // at offset 1 and stays itself.
  if (range == nullptr || (rune - range->lo) % range->stride != 0) return rune;
  // The sum is signed because delta can be negative.
  return static_cast<char32_t>(static_cast<std::int64_t>(rune) + range->delta);
}

// Where the rune that ends at `end` starts, as a forward decoding would find it: a byte that
// ends no valid sequence is a rune of its own.
std::size_t lastRuneStart(std::string_view text, std::size_t end) {
  // A sequence has at most four bytes, so the walk back stops there. Needs end > 0.
  const std::size_t limit = end >= 4 ? end - 4 : 0;
  std::size_t start = end - 1;
  while (start > limit && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  // The decoded rune must finish exactly at end. In "x\xE3\x80\x80\x80" the walk from 5 stops at
  // 1, but 1 + 3 is 4, so the last byte stands alone.
  return start + utf8::decode(text, start).width == end ? start : end - 1;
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
  // Two indexes, since equal runes can differ in width: 'k' takes one byte, U+212A three.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const utf8::Rune ra = utf8::decode(a, i);
    const utf8::Rune rb = utf8::decode(b, j);
    if (ra.value != rb.value && foldCase(ra.value) != foldCase(rb.value)) return false;
    i += ra.width;
    j += rb.width;
  }
  return i == a.size() && j == b.size();
}

bool isSpace(char32_t rune) { return findRange(tables::space(), rune) != nullptr; }

std::string_view trimSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const utf8::Rune rune = utf8::decode(text, begin);
    if (!isSpace(rune.value)) break;
    begin += rune.width;
  }
  // From the end as well, so that a long text costs only what is trimmed.
  std::size_t end = text.size();
  // For text that is all white space begin has already reached the end, so lastRuneStart is not
  // called and the result is empty.
  while (end > begin) {
    const std::size_t start = lastRuneStart(text, end);
    if (!isSpace(utf8::decode(text, start).value)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool isPrint(char32_t rune) { return findRange(tables::print(), rune) != nullptr; }

bool misleadsAReader(char32_t rune) {
  return rune < 0x20 || (rune >= 0x7F && rune <= 0x9F) || rune == 0x061C || rune == 0x200E ||
         rune == 0x200F || rune == 0x2028 || rune == 0x2029 || (rune >= 0x202A && rune <= 0x202E) ||
         (rune >= 0x2066 && rune <= 0x2069);
}

}  // namespace tarnview::base::unicode
