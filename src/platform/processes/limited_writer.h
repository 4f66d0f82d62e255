#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnview::platform {

// Keeps the first bytes written to it, up to an allowance, and drops the rest. It accepts
// every chunk whole, so that a child's output is still read to its end.
class LimitedWriter {
 public:
  explicit LimitedWriter(std::int64_t allowance) : remaining_(allowance) {}

  void write(std::string_view chunk);
  const std::string& bytes() const { return kept_; }
  // Bytes past the allowance arrived and were dropped.
  bool dropped() const { return dropped_; }

 private:
  std::string kept_;
  std::int64_t remaining_;
  bool dropped_ = false;
};

}  // namespace tarnview::platform
