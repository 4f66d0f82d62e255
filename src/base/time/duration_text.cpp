/*
 * Formats and rounds nanosecond durations. formatDuration writes the magnitude backwards, from the
 * unit to the leading digit, then the sign, and reverses the whole at the end; below a second it
 * uses a single unit, from there on hours, minutes and seconds. roundDuration works on the count
 * alone.
 */
#include "base/time/duration_text.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace tarnview::base {
namespace {

constexpr std::uint64_t kMicrosecond = 1'000;
constexpr std::uint64_t kMillisecond = 1'000'000;
constexpr std::uint64_t kSecond = 1'000'000'000;

// Appends `value` as a decimal fraction of `digits` digits with trailing zeros dropped
// (nothing at all when they are all zero) and returns the integer part.
std::uint64_t appendFraction(std::string& reversed, std::uint64_t value, int digits) {
  // Digits come last first, and zeros are skipped until one is nonzero: 1250000 with 6 digits
  // appends "52." and returns 1, which reads 1.25 once reversed.
  bool significant = false;
  for (int i = 0; i < digits; ++i) {
    const char digit = static_cast<char>('0' + value % 10);
    significant = significant || digit != '0';
    if (significant) reversed += digit;
    value /= 10;
  }
  if (significant) reversed += '.';
  return value;
}

void appendInteger(std::string& reversed, std::uint64_t value) {
  // The body runs at least once so that zero still gives a digit, as in 2m0s.
  do {
    reversed += static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
}

// The text is built from its end, as the units are peeled off the magnitude.
void appendBelowSecond(std::string& reversed, std::uint64_t magnitude) {
  int digits = 6;
  std::string_view unit = "ms";
  if (magnitude < kMicrosecond) {
    digits = 0;
    unit = "ns";
  } else if (magnitude < kMillisecond) {
    digits = 3;
    unit = "\xC2\xB5s";
  }
  // The unit is reversed byte by byte too, so the final reversal puts the two bytes of the micro
  // sign back in order.
  reversed.append(unit.rbegin(), unit.rend());
  // The inner call runs first, which places the fraction and point before the integer digits.
  appendInteger(reversed, appendFraction(reversed, magnitude, digits));
}

void appendFromSecond(std::string& reversed, std::uint64_t magnitude) {
  reversed += 's';
  std::uint64_t rest = appendFraction(reversed, magnitude, 9);
  appendInteger(reversed, rest % 60);
  rest /= 60;
  // Stops only when nothing larger remains, so a full hour keeps its zero minutes: 1h0m0s.
  if (rest == 0) return;
  reversed += 'm';
  appendInteger(reversed, rest % 60);
  rest /= 60;
  if (rest == 0) return;
  reversed += 'h';
  appendInteger(reversed, rest);
}

}  // namespace

std::string formatDuration(std::chrono::nanoseconds d) {
  const std::int64_t count = d.count();
  if (count == 0) return "0s";
  // Negating in unsigned arithmetic keeps the int64 minimum representable.
  const std::uint64_t magnitude =
      count < 0 ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  std::string reversed;
  if (magnitude < kSecond) {
    appendBelowSecond(reversed, magnitude);
  } else {
    appendFromSecond(reversed, magnitude);
  }
  if (count < 0) reversed += '-';
  return std::string(reversed.rbegin(), reversed.rend());
}

std::chrono::nanoseconds roundDuration(std::chrono::nanoseconds d, std::chrono::nanoseconds unit) {
  using Limits = std::numeric_limits<std::int64_t>;
  const std::int64_t value = d.count();
  const std::int64_t step = unit.count();
  if (step <= 0) return d;
  std::int64_t remainder = value % step;
  if (remainder < 0) remainder = -remainder;
  // The remainder is below step, so its double fits in 64 unsigned bits, though it could overflow
  // a signed value.
  const bool belowHalf =
      static_cast<std::uint64_t>(remainder) * 2 < static_cast<std::uint64_t>(step);
  std::int64_t rounded = 0;
  if (value < 0) {
    if (belowHalf) return std::chrono::nanoseconds(value + remainder);
    // Steps away from zero to the next multiple: -150 with unit 60 has remainder 30, so another 30
    // comes off, giving -180.
    if (__builtin_sub_overflow(value, step - remainder, &rounded)) {
      return std::chrono::nanoseconds(Limits::min());
    }
  } else {
    if (belowHalf) return std::chrono::nanoseconds(value - remainder);
    if (__builtin_add_overflow(value, step - remainder, &rounded)) {
      return std::chrono::nanoseconds(Limits::max());
    }
  }
  return std::chrono::nanoseconds(rounded);
}

}  // namespace tarnview::base
