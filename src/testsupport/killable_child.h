#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"

namespace tarnview::testsupport {

// A child process that the test kills outright, with SIGKILL on Linux and TerminateProcess on
// Windows, so that it has no chance to finish what it is doing. Its standard output comes back
// through a pipe; its input and error output are the null device. Built into test programs only.
class KillableChild {
 public:
  using Clock = std::chrono::steady_clock;

  static base::Result<KillableChild> start(const std::string& executable,
                                           const std::vector<std::string>& arguments);

  KillableChild(KillableChild&& other) noexcept;
  KillableChild& operator=(KillableChild&&) = delete;
  KillableChild(const KillableChild&) = delete;
  KillableChild& operator=(const KillableChild&) = delete;
  // Kills the child if it still runs.
  ~KillableChild();

  // Reads the child's output until `enough` says it has what it waits for (true), the child has
  // closed its output or the deadline has passed (false).
  bool readUntil(const std::function<bool(const std::string& output)>& enough,
                 Clock::time_point deadline);
  // Kills the child, waits until it is gone and reads the rest of its output. False when it
  // had already ended by itself.
  bool kill();

  std::int64_t pid() const;

  // Everything read so far.
  const std::string& output() const { return output_; }

 private:
  struct Native;
  explicit KillableChild(std::unique_ptr<Native> native);

  std::unique_ptr<Native> native_;
  std::string output_;
};

}  // namespace tarnview::testsupport
