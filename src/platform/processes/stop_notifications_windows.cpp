#include <windows.h>

#include <atomic>

#include "platform/processes/stop_notifications.h"

namespace tarnview::platform {
namespace {

std::atomic<base::OneShotEvent*> stopToSet{nullptr};

// Runs on a thread the system starts for each notification.
BOOL WINAPI onConsoleControl(DWORD type) {
  if (base::OneShotEvent* stop = stopToSet.load()) stop->set();
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return TRUE;
  // Close, logoff and shutdown end the process as soon as the handler returns: holding the
  // notification gives the daemon the grace period Windows allows to stop at its next wait.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

struct StopNotifications::Subscription {};

StopNotifications::StopNotifications(base::OneShotEvent& stop)
    : subscription_(std::make_unique<Subscription>()) {
  stopToSet.store(&stop);
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

StopNotifications::~StopNotifications() {
  SetConsoleCtrlHandler(onConsoleControl, FALSE);
  stopToSet.store(nullptr);
}

}  // namespace tarnview::platform
