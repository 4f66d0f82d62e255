/*
 * Tells whether the process runs with effective user ID 0.
 */
#include <unistd.h>

#include "platform/elevation.h"

namespace tarnview::platform {

bool IsRoot() { return ::geteuid() == 0; }

}  // namespace tarnview::platform
