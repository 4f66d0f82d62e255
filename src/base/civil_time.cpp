/*
 * Converts between an instant and calendar fields at a fixed UTC offset, using only arithmetic and
 * no time zone database. The two functions undo each other to the whole second, since civilTime
 * drops fractions.
 */
#include "base/civil_time.h"

namespace tarnview::base {

using std::chrono::days;
using std::chrono::seconds;

CivilTime civilTime(std::chrono::system_clock::time_point instant, int utcOffsetSeconds) {
  // Flooring matters before 1970: half a second before the epoch becomes 23:59:59 on 31 December,
  // where truncation would give midnight of the next day.
  const auto shifted = std::chrono::floor<seconds>(instant) + seconds(utcOffsetSeconds);
  const auto midnight = std::chrono::floor<days>(shifted);
  const std::chrono::year_month_day date(midnight);
  const std::chrono::hh_mm_ss clock(shifted - midnight);
  return CivilTime{
      .year = static_cast<int>(date.year()),
      .month = static_cast<int>(static_cast<unsigned>(date.month())),
      .day = static_cast<int>(static_cast<unsigned>(date.day())),
      .hour = static_cast<int>(clock.hours().count()),
      .minute = static_cast<int>(clock.minutes().count()),
      .second = static_cast<int>(clock.seconds().count()),
      .utcOffsetSeconds = utcOffsetSeconds,
  };
}

std::int64_t unixSeconds(const CivilTime& fields) {
  const std::chrono::year_month_day date(std::chrono::year(fields.year),
                                         std::chrono::month(static_cast<unsigned>(fields.month)),
                                         std::chrono::day(static_cast<unsigned>(fields.day)));
  const auto local = std::chrono::sys_days(date).time_since_epoch() +
                     std::chrono::hours(fields.hour) + std::chrono::minutes(fields.minute) +
                     seconds(fields.second);
  // The fields are local time, so the offset is subtracted: 14:00 at +7200 is 12:00 UTC.
  return std::chrono::duration_cast<seconds>(local).count() - fields.utcOffsetSeconds;
}

}  // namespace tarnview::base
