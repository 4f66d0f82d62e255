/*
 * Turns a message into a time-stamped line and hands it to a replaceable output. One mutex covers
 * the clock reading, the formatting and the output call, so a change of output or zone takes
 * effect between two lines. The output must not log to the same logger, as that mutex is not
 * recursive.
 */
#include "base/logger.h"

#include <cstdio>
#include <cstdlib>

namespace tarnview::base {

Logger::Logger(Output output, Clock clock, LocalTime localTime)
    : output_(std::move(output)), clock_(std::move(clock)), localTime_(std::move(localTime)) {}

void Logger::setOutput(Output output) {
  std::lock_guard lock(mutex_);
  output_ = std::move(output);
}

void Logger::setUTC(bool utc) {
  std::lock_guard lock(mutex_);
  utc_ = utc;
}

void Logger::log(std::string_view message) {
  std::lock_guard lock(mutex_);
  output_(line(message));
}

void Logger::fatal(std::string_view message) {
  log(message);
  // std::_Exit need not write out buffered streams, so they are flushed first.
  std::fflush(nullptr);
  // Not std::exit: static destructors must not run while other threads may still be logging.
  std::_Exit(1);
}

// Callers hold mutex_, which guards utc_.
std::string Logger::line(std::string_view message) const {
  const auto now = clock_();
  const CivilTime t = utc_ ? civilTime(now) : localTime_(now);
  char prefix[96];
  const int n = std::snprintf(prefix, sizeof prefix, "%04d/%02d/%02d %02d:%02d:%02d ", t.year,
                              t.month, t.day, t.hour, t.minute, t.second);
  std::string out(prefix, static_cast<std::size_t>(n));
  out += message;
  if (message.empty() || message.back() != '\n') out += '\n';
  return out;
}

}  // namespace tarnview::base
