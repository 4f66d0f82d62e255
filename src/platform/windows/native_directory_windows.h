#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/windows/unique_handle_windows.h"

// Directories through open handles rather than paths, so that a name swapped for a junction or
// link after its directory was opened is never followed.
namespace tarnview::platform {

// The entry `name` of the open `directory`, opened relative to it (CreateFileW takes only whole
// paths) with `access`, the native create options (FILE_OPEN_REPARSE_POINT and the like) and
// disposition (FILE_OPEN, FILE_OPEN_IF, ...); `attributes` (FILE_ATTRIBUTE_READONLY) apply to an
// entry it creates. `context` starts the error text ("open directory C:\\x"); a missing entry's
// error carries FileMissing.
base::Result<UniqueHandle> openRelative(HANDLE directory, std::wstring_view name,
                                        ACCESS_MASK access, ULONG options,
                                        const std::string& context, ULONG disposition = FILE_OPEN,
                                        ULONG attributes = 0);

// Calls `visit` for every record of the open directory, "." and ".." included, from its start.
// False when reading stopped on an error rather than at the end; GetLastError tells which.
bool forEachDirectoryRecord(HANDLE directory,
                            const std::function<void(const FILE_FULL_DIR_INFO&)>& visit);

}  // namespace tarnview::platform
