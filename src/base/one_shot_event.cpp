#include "base/one_shot_event.h"

#include <algorithm>

namespace tarnview::base {

void OneShotEvent::set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

bool OneShotEvent::isSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

void OneShotEvent::wait() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return set_; });
}

bool OneShotEvent::waitFor(std::chrono::nanoseconds timeout) const {
  // Deadlines far in the future overflow when the library converts between clocks.
  constexpr std::chrono::nanoseconds kLongest = std::chrono::hours(24 * 365 * 100);
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::min(timeout, kLongest), [this] { return set_; });
}

}  // namespace tarnview::base
