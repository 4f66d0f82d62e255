/*
 * Wraps CreateProcessW in a bounded loop: success returns at once, and a failure is retried only
 * while every condition for it holds.
 */
#include "testsupport/test_process_start_windows.h"

#include <chrono>
#include <thread>

#include "platform/windows/wine_windows.h"

namespace tarnview::testsupport {

BOOL startTestProcess(LPCWSTR application, LPWSTR commandLine, BOOL inheritHandles, DWORD flags,
                      STARTUPINFOW* startup, PROCESS_INFORMATION* started) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(application, commandLine, nullptr, nullptr, inheritHandles, flags, nullptr,
                       nullptr, startup, started)) {
      return TRUE;
    }
    const DWORD error = GetLastError();
    // The third failure returns without sleeping, so the pauses add up to at most 400 ms.
    if (error != ERROR_INTERNAL_ERROR || attempt == kAttempts || !platform::runningUnderWine()) {
      // Set again because the Wine check may have replaced the thread's last error.
      SetLastError(error);
      return FALSE;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace tarnview::testsupport
