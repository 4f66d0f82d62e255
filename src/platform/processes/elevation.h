#pragma once

namespace tarnview::platform {

// True when the process runs with administrative rights: an elevated token on Windows, an
// effective user id of 0 on Linux. False when that cannot be determined.
bool IsRoot();

}  // namespace tarnview::platform
