/*
 * Opens the process's own token with just the right to query it and reads its elevation flag, so
 * an administrator's unelevated process gets false.
 */
#include <windows.h>

#include "platform/processes/elevation.h"
#include "platform/windows/unique_handle_windows.h"

namespace tarnview::platform {

bool IsRoot() {
  UniqueHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.receive())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) {
    return false;
  }
  return elevation.TokenIsElevated != 0;
}

}  // namespace tarnview::platform
