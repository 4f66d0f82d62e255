#pragma once

#include <windows.h>

namespace tarnview::platform {

// LocalSystem or the administrators, on Windows and under Wine alike.
bool isSystemOrAdministrators(PSID sid);

// Whether `sid` is this process's user.
bool isProcessUser(PSID sid);

// LocalSystem or the administrators. Wine keeps no owners: it reports every file as its one
// user's, and every Wine process runs as that user with an administrator's rights. There that
// user stands for the administrators, or nothing the agent writes would survive its next start.
bool trustedOwner(PSID owner);

}  // namespace tarnview::platform
