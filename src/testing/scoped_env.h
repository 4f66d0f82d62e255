#pragma once

#include <optional>
#include <string>

#include "platform/env.h"

namespace tarnview::testing {

// Sets or unsets an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value)
      : name_(std::move(name)), saved_(platform::getEnv(name_)) {
    set(value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { set(saved_); }

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      (void)platform::setEnv(name_, *value);
    } else {
      (void)platform::unsetEnv(name_);
    }
  }

  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace tarnview::testing
