#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarnview::base {

// A signal that any thread sets once and any number of threads wait for; once set it stays
// set and further sets change nothing. Not for use inside a signal handler.
class OneShotEvent {
 public:
  void set();
  bool isSet() const;
  void wait() const;
  // True when the event is set, at once if it already was; false when the timeout passed.
  bool waitFor(std::chrono::nanoseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace tarnview::base
