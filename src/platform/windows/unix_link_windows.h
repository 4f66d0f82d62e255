#pragma once

#include <windows.h>

#include <string_view>

namespace tarnview::platform {

// Wine opens what a Unix link points to even when told not to follow it, and names the handle
// after that target: there a name other than the one opened means a link. Wine has no name for
// a handle once the directory's path no longer leads to it, and then cannot tell. Always false
// on Windows, where the open itself stops at the link.
bool openedThroughUnixLink(HANDLE handle, std::wstring_view name);

}  // namespace tarnview::platform
