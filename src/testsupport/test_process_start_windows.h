#pragma once

#include <windows.h>

namespace tarnview::testsupport {

// CreateProcessW for a test's own child, tried twice more when Wine answers ERROR_INTERNAL_ERROR:
// on a loaded machine Wine now and then fails a new process that dies while it starts, which
// Windows does not do; a child that cannot start at all still fails the third time.
BOOL startTestProcess(LPCWSTR application, LPWSTR commandLine, BOOL inheritHandles, DWORD flags,
                      STARTUPINFOW* startup, PROCESS_INFORMATION* started);

}  // namespace tarnview::testsupport
