/*
 * Recognizes Wine by the wine_get_version function, which its ntdll.dll exports and Windows' does
 * not.
 */
#include "platform/windows/wine_windows.h"

#include <windows.h>

namespace tarnview::platform {

bool runningUnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace tarnview::platform
