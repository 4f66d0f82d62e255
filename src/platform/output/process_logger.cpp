/*
 * Provides the process's one logger and two outputs that a logger can be given, both of which drop
 * write failures.
 */
#include "platform/output/process_logger.h"

#include <memory>

#include "platform/local_time.h"
#include "platform/output/standard_error.h"

namespace tarnview::platform {

base::Logger& processLogger() {
  // Never destroyed: threads may still log while the process exits.
  static base::Logger* const logger =
      new base::Logger(standardErrorOutput(), std::chrono::system_clock::now, localTime);
  return *logger;
}

base::Logger::Output standardErrorOutput() {
  return [](std::string_view line) { (void)writeStandardError(line); };
}

base::Logger::Output fileOutput(File file) {
  // Copies of the lambda share this one File, which is destroyed when the last copy is gone.
  auto shared = std::make_shared<File>(std::move(file));
  return [shared](std::string_view line) { (void)shared->writeAll(line); };
}

}  // namespace tarnview::platform
