#pragma once

#include <cstdint>
#include <span>

// Range tables generated from the Unicode Character Database by tools/gen_unicode_tables.py.
namespace tarnview::base::unicode::tables {

// Every stride-th code point from lo to hi maps to itself plus delta. Ranges are sorted and
// their spans do not overlap.
struct MappingRange {
  char32_t lo;
  char32_t hi;
  std::uint8_t stride;
  std::int32_t delta;
};

// The code points lo to hi inclusive; sorted, not overlapping.
struct RuneRange {
  char32_t lo;
  char32_t hi;
};

// Simple lowercase mappings.
std::span<const MappingRange> lower();
// Each rune of a simple case-folding orbit to the orbit's smallest rune.
std::span<const MappingRange> fold();
// The White_Space property.
std::span<const RuneRange> space();
// Letters, marks, numbers, punctuation, symbols and U+0020.
std::span<const RuneRange> print();

}  // namespace tarnview::base::unicode::tables
