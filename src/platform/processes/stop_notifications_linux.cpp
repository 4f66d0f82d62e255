#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/processes/stop_notifications.h"

namespace tarnview::platform {
namespace {

// The write end of the pipe the signal handler wakes the notification thread through: writing
// to a pipe is one of the few things a signal handler may do.
std::atomic<int> notificationPipe{-1};

extern "C" void onStopSignal(int) {
  const int savedErrno = errno;
  const int fd = notificationPipe.load();
  if (fd >= 0) (void)!::write(fd, "s", 1);
  errno = savedErrno;
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

struct StopNotifications::Subscription {
  Descriptor readEnd, writeEnd;
  struct sigaction previousTerm {
  }, previousInt{};
  std::thread waiter;

  Subscription(int readFd, int writeFd) : readEnd(readFd), writeEnd(writeFd) {}
};

StopNotifications::StopNotifications(base::OneShotEvent& stop) {
  int fds[2];
  // A full pipe only means a notification is already waiting to be read.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  subscription_ = std::make_unique<Subscription>(fds[0], fds[1]);
  const int readFd = fds[0];
  (void)::fcntl(readFd, F_SETFL, 0);  // the waiting end blocks
  notificationPipe.store(fds[1]);

  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, &subscription_->previousTerm);
  ::sigaction(SIGINT, &action, &subscription_->previousInt);

  subscription_->waiter = std::thread([readFd, &stop] {
    char byte;
    while (::read(readFd, &byte, 1) < 0 && errno == EINTR) {
    }
    stop.set();
  });
}

StopNotifications::~StopNotifications() {
  if (!subscription_) return;
  ::sigaction(SIGTERM, &subscription_->previousTerm, nullptr);
  ::sigaction(SIGINT, &subscription_->previousInt, nullptr);
  notificationPipe.store(-1);
  // Wakes the thread when no notification came; it then sets an event nobody waits for.
  (void)!::write(subscription_->writeEnd.get(), "s", 1);
  subscription_->waiter.join();
}

}  // namespace tarnview::platform
