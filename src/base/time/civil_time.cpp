/*
 * Converts between instants and calendar fields. civilTime adds the zone offset, splits the sum
 * into days and second of day with floorDiv, and gets the date from civilFromDays; unixSeconds
 * goes back through std::chrono and subtracts the offset.
 */
#include "base/time/civil_time.h"

namespace tarnview::base {

using std::chrono::seconds;

// Built-in division truncates toward zero, so a negative remainder means the quotient is one too
// high: -1 / 86400 gives 0, corrected to -1.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor < 0) ? quotient - 1 : quotient;
}

// H. Hinnant's civil_from_days.
CivilDate civilFromDays(std::int64_t days) {
  // In a year that starts in March, the leap day comes last and shifts no other month.
  days += 719'468;  // count from 0000-03-01
  const std::int64_t era = floorDiv(days, 146'097);
  const std::int64_t dayOfEra = days - era * 146'097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // March to July span 153 days: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 / 153 =
  // 1, April.
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // March is 0
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  // January and February end the shifted year, so they belong to the next calendar year.
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

CivilTime civilTime(std::chrono::system_clock::time_point instant, int utcOffsetSeconds) {
  constexpr std::int64_t kSecondsPerDay = 86'400;
  const std::int64_t shifted =
      std::chrono::floor<seconds>(instant).time_since_epoch().count() + utcOffsetSeconds;
  const std::int64_t days = floorDiv(shifted, kSecondsPerDay);
  const std::int64_t secondOfDay = shifted - days * kSecondsPerDay;
  const CivilDate date = civilFromDays(days);
  return CivilTime{
      .year = static_cast<int>(date.year),
      .month = date.month,
      .day = date.day,
      .hour = static_cast<int>(secondOfDay / 3'600),
      .minute = static_cast<int>(secondOfDay / 60 % 60),
      .second = static_cast<int>(secondOfDay % 60),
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
  return std::chrono::duration_cast<seconds>(local).count() - fields.utcOffsetSeconds;
}

}  // namespace tarnview::base
