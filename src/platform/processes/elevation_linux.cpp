/*
 * Checks the effective user id, so a set-user-id root program counts as elevated whoever started
 * it.
 */
#include <unistd.h>

#include "platform/processes/elevation.h"

namespace tarnview::platform {

bool IsRoot() { return ::geteuid() == 0; }

}  // namespace tarnview::platform
