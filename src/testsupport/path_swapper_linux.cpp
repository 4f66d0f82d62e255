/*
 * Moves files in and out of one path on a background thread, and runs work under a time limit with
 * a way to release a reader blocked on a FIFO.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <future>

#include "testsupport/path_swapper.h"

namespace tarnview::testsupport {

// thread_ is declared last in the class, so the paths and stop_ are ready before run uses them.
PathSwapper::PathSwapper(std::string target, std::vector<std::string> candidates)
    : target_(std::move(target)), candidates_(std::move(candidates)), thread_([this] { run(); }) {}

PathSwapper::~PathSwapper() {
  stop_ = true;
  thread_.join();
}

void PathSwapper::run() {
  while (!stop_) {
    for (const std::string& candidate : candidates_) {
      if (std::rename(candidate.c_str(), target_.c_str()) == 0) {
        (void)std::rename(target_.c_str(), candidate.c_str());
      }
    }
  }
}

bool finishesWithin(const std::function<void()>& work, std::chrono::seconds timeout,
                    const std::string& fifo) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(timeout) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    // Without a reader, O_NONBLOCK makes this open fail instead of blocking.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return false;
}

}  // namespace tarnview::testsupport
