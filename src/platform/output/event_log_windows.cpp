/*
 * Opens the event source, reports one error event with the message as its only string, and closes
 * the source again, all within each call.
 */
#include <windows.h>

#include "platform/output/event_log.h"
#include "platform/windows/utf16_windows.h"
#include "platform/windows/win32_error_windows.h"

namespace tarnview::platform {
namespace {

// The registered message file, EventCreate.exe, shows events 1 to 1000 as their first string.
constexpr DWORD kMessageEventId = 1;

}  // namespace

base::Status reportErrorEvent(std::string_view message) {
  const HANDLE source = RegisterEventSourceW(nullptr, toUtf16(kEventSourceName).c_str());
  if (source == nullptr) {
    return base::fail(
        win32Error("open event source " + std::string(kEventSourceName), GetLastError()));
  }
  // This string must outlive the ReportEventW call, since strings holds only a pointer into it.
  const std::wstring text = toUtf16(message);
  const wchar_t* strings[] = {text.c_str()};
  const BOOL reported = ReportEventW(source, EVENTLOG_ERROR_TYPE, 0, kMessageEventId, nullptr, 1, 0,
                                     strings, nullptr);
  // Read before DeregisterEventSource, which may overwrite the last error.
  const DWORD error = GetLastError();
  DeregisterEventSource(source);
  if (!reported) return base::fail(win32Error("report event", error));
  return {};
}

}  // namespace tarnview::platform
