#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/processes/env.h"

namespace tarnview::testsupport {

// Sets or unsets environment variables for one test and restores what was there before.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  // One variable set to `value`, or unset when there is none.
  ScopedEnv(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      set(name, *value);
    } else {
      unset(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        (void)platform::setEnv(it->first, *it->second);
      } else {
        (void)platform::unsetEnv(it->first);
      }
    }
  }

  void set(const std::string& name, const std::string& value) {
    save(name);
    (void)platform::setEnv(name, value);
  }
  void unset(const std::string& name) {
    save(name);
    (void)platform::unsetEnv(name);
  }

 private:
  void save(const std::string& name) { saved_.emplace_back(name, platform::getEnv(name)); }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace tarnview::testsupport
