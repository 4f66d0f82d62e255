#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "base/time/civil_time.h"

namespace tarnview::base {

// Writes whole lines, each "YYYY/MM/DD HH:MM:SS " and the message, to one output. Lines from
// different threads never interleave: each goes to the output in a single call, one at a time.
class Logger {
 public:
  // Receives one complete line, line break included.
  using Output = std::function<void(std::string_view line)>;
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // The fields of an instant in the machine's local time zone.
  using LocalTime = std::function<CivilTime(std::chrono::system_clock::time_point)>;

  Logger(Output output, Clock clock, LocalTime localTime);
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void setOutput(Output output);
  // Prefixes show local time until switched to UTC.
  void setUTC(bool utc);

  // Adds a line break when the message does not end with one.
  void log(std::string_view message);
  // Logs the message, then ends the process with exit code 1.
  [[noreturn]] void fatal(std::string_view message);

 private:
  std::string line(std::string_view message) const;

  std::mutex mutex_;
  Output output_;
  Clock clock_;
  LocalTime localTime_;
  bool utc_ = false;
};

}  // namespace tarnview::base
