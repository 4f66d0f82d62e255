/*
 * Lets a test build replace an interval by a shorter one from the environment and keeps the given
 * interval whenever the text is in doubt.
 */
#include "platform/processes/test_intervals.h"

#include <charconv>
#include <optional>

#include "platform/processes/env.h"

namespace tarnview::platform {
namespace {

constexpr bool kTestBuild = TARNVIEW_TEST_BUILD;

}  // namespace

std::chrono::seconds testShortenedInterval(const std::string& variable,
                                           std::chrono::seconds interval) {
  if (!kTestBuild) return interval;
  const std::optional<std::string> text = getEnv(variable);
  if (!text) return interval;
  long long seconds = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, seconds);
  // from_chars accepts no leading space and reports overflow as an error; comparing stop with end
  // rejects trailing text, as in "5s".
  if (error != std::errc{} || stop != end || seconds <= 0 || seconds >= interval.count()) {
    return interval;
  }
  return std::chrono::seconds(seconds);
}

}  // namespace tarnview::platform
