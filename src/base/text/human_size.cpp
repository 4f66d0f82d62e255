/*
 * Finds the largest power of 1024 not above the count and prints the quotient; counts below 1024,
 * negatives included, stay in bytes.
 */
#include "base/text/human_size.h"

#include <charconv>

namespace tarnview::base {

std::string HumanSize(int64_t bytes) {
  constexpr int64_t kUnit = 1024;
  if (bytes < kUnit) return std::to_string(bytes) + " B";
  int64_t divisor = kUnit;
  int exponent = 0;
  // Whole division never rounds up a unit: 1048575 / 1024 is 1023, so the text is 1024.0 KB.
  for (int64_t n = bytes / kUnit; n >= kUnit; n /= kUnit) {
    divisor *= kUnit;
    ++exponent;
  }
  char digits[32];
  const double value = static_cast<double>(bytes) / static_cast<double>(divisor);
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 1).ptr;
  std::string text(digits, end);
  text += ' ';
  text += "KMGTPE"[exponent];
  text += 'B';
  return text;
}

}  // namespace tarnview::base
