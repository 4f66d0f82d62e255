/*
 * Runs the Linux collector against the real /proc, with a listening socket opened by the test
 * process itself. One test looks for that socket and checks the order by port; the other repeats
 * the search while ProcessChurn keeps starting and ending processes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "collectors/network/listeners.h"
#include "collectors/process/processes.h"
#include "testsupport/listener_fixtures.h"
#include "testsupport/loopback_socket.h"

// POSIX leaves this declaration to the program; posix_spawn passes it on as the children's
// environment.
extern char** environ;

namespace tarnview::collectors {
namespace {

using ::testing::Contains;
using ::testing::FieldsAre;

// Starts and reaps short-lived children until destroyed, so that /proc keeps changing under a
// collector that reads it.
class ProcessChurn {
 public:
  ProcessChurn()
      : thread_([this] {
          while (!stop_) {
            pid_t pid = 0;
            char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
            if (::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) == 0) {
              ::waitpid(pid, nullptr, 0);
            }
          }
        }) {}
  ~ProcessChurn() {
    // Must precede the join, since the thread's loop ends only once it sees the flag.
    stop_ = true;
    thread_.join();
  }

 private:
  // Declared before thread_, so it is initialised before the thread starts reading it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(CollectListenersLinux, FindsOurOwnListeningSocket) {
  base::Result<testsupport::LoopbackSocket> socket = testsupport::LoopbackSocket::listen(false);
  ASSERT_TRUE(socket) << socket.error().text();
  const int port = socket->localPort();

  const std::vector<Listener> listeners = CollectListeners();
  // The machine may have other listeners, so the test asks only that its own is among them.
  EXPECT_THAT(listeners, Contains(FieldsAre(port, ::getpid(), "tarnview_tests", "127.0.0.1")));
  EXPECT_TRUE(std::is_sorted(listeners.begin(), listeners.end(),
                             [](const Listener& a, const Listener& b) { return a.Port < b.Port; }));
}

// Processes that exit while /proc is read must cost only their own entries.
TEST(CollectListenersLinux, ProcessesExitingDuringTheScanDoNotEndIt) {
  base::Result<testsupport::LoopbackSocket> socket = testsupport::LoopbackSocket::listen(false);
  ASSERT_TRUE(socket) << socket.error().text();
  const int port = socket->localPort();
  // Lives until the end of the test, so processes come and go during all twenty rounds.
  const ProcessChurn churn;
  for (int round = 0; round < 20; ++round) {
    EXPECT_THAT(CollectListeners(),
                Contains(FieldsAre(port, ::getpid(), "tarnview_tests", "127.0.0.1")));
    EXPECT_THAT(CollectProcesses(), Contains(::testing::Field(&Process::PID, ::getpid())));
  }
}

}  // namespace
}  // namespace tarnview::collectors
