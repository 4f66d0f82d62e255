#pragma once

#include <memory>

#include "base/one_shot_event.h"

namespace tarnview::platform {

// While it exists, the notifications that would end a console process set `stop` instead:
// SIGINT and SIGTERM on Linux; Ctrl+C, Ctrl+Break, closing the console, logoff and shutdown
// on Windows. The first one sets the signal; later ones change nothing and do not end the
// process either. One at a time per process.
class StopNotifications {
 public:
  explicit StopNotifications(base::OneShotEvent& stop);
  StopNotifications(const StopNotifications&) = delete;
  StopNotifications& operator=(const StopNotifications&) = delete;
  ~StopNotifications();

 private:
  struct Subscription;
  std::unique_ptr<Subscription> subscription_;
};

}  // namespace tarnview::platform
