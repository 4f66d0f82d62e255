#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarnview::testsupport {

// Keeps putting each of `candidates` in turn at `target` and back, as fast as it can, on a
// thread of its own until the object goes; between the moves nothing is at `target`. Files,
// directories, links and pipes alike. Linux only.
class PathSwapper {
 public:
  PathSwapper(std::string target, std::vector<std::string> candidates);
  PathSwapper(const PathSwapper&) = delete;
  PathSwapper& operator=(const PathSwapper&) = delete;
  ~PathSwapper();

 private:
  void run();

  std::string target_;
  std::vector<std::string> candidates_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Runs `work` on a thread of its own; false when it has not ended after `timeout`. A reader
// stuck on the FIFO `fifo` is then set free (a writer opens and closes it until the work ends),
// so that a failing test still ends. Linux only.
bool finishesWithin(const std::function<void()>& work, std::chrono::seconds timeout,
                    const std::string& fifo);

}  // namespace tarnview::testsupport
