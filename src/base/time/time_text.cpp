/*
 * Writes a time point as RFC 3339 text. fromUtc splits a nanosecond instant into whole seconds and
 * a fraction; formatTime then applies the offset, lets civilFromDays find the date, and appends
 * date, clock, fraction and zone in that order.
 */
#include "base/time/time_text.h"

#include "base/time/civil_time.h"

namespace tarnview::base {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// Zero-padded to `width` digits, with a leading '-' for negative values.
void appendPadded(std::string& out, std::int64_t value, int width) {
  if (value < 0) out += '-';
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude > 0);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
  out += digits;
}

void appendFraction(std::string& out, std::int32_t nanoseconds) {
  // With a zero, the erase below would remove every digit and leave a bare point.
  if (nanoseconds == 0) return;
  std::string digits;
  // Padding to nine digits keeps the place value: 1000 becomes 000001000, then 000001 once
  // trimmed.
  appendPadded(digits, nanoseconds, 9);
  digits.erase(digits.find_last_not_of('0') + 1);
  out += '.';
  out += digits;
}

void appendOffset(std::string& out, std::int32_t offsetSeconds) {
  if (offsetSeconds == 0) {
    out += 'Z';
    return;
  }
  // Division truncates toward zero, so an offset of -30 seconds gives 0 minutes and prints as
  // +00:00.
  std::int32_t minutes = offsetSeconds / 60;
  out += minutes < 0 ? '-' : '+';
  if (minutes < 0) minutes = -minutes;
  appendPadded(out, minutes / 60, 2);
  out += ':';
  appendPadded(out, minutes % 60, 2);
}

}  // namespace

TimePoint TimePoint::fromUtc(std::chrono::sys_time<std::chrono::nanoseconds> instant,
                             std::int32_t offsetSeconds) {
  // Flooring keeps the fraction nonnegative before 1970: -1 ns becomes second -1 plus 999999999
  // ns.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(instant);
  return {seconds, static_cast<std::int32_t>((instant - seconds).count()), offsetSeconds};
}

std::string formatTime(const TimePoint& t) {
  // The offset is added to the time of day rather than to the seconds since the epoch, so
  // that no instant near the ends of the range overflows.
  const std::int64_t utcSeconds = t.utc.time_since_epoch().count();
  std::int64_t days = floorDiv(utcSeconds, kSecondsPerDay);
  // May fall outside the day: 02:00 at -05:30 gives 7200 - 19800 = -12600, so dayShift is -1 and
  // the second of day becomes 73800, 20:30 the day before.
  std::int64_t secondOfDay = utcSeconds - days * kSecondsPerDay + t.offsetSeconds;
  const std::int64_t dayShift = floorDiv(secondOfDay, kSecondsPerDay);
  days += dayShift;
  secondOfDay -= dayShift * kSecondsPerDay;

  const CivilDate date = civilFromDays(days);
  std::string out;
  appendPadded(out, date.year, 4);
  out += '-';
  appendPadded(out, date.month, 2);
  out += '-';
  appendPadded(out, date.day, 2);
  out += 'T';
  appendPadded(out, secondOfDay / 3'600, 2);
  out += ':';
  appendPadded(out, secondOfDay / 60 % 60, 2);
  out += ':';
  appendPadded(out, secondOfDay % 60, 2);
  appendFraction(out, t.nanoseconds);
  appendOffset(out, t.offsetSeconds);
  return out;
}

}  // namespace tarnview::base
