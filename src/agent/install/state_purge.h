#pragma once

#include <string>

#include "base/error.h"

namespace tarnview::agent {

// Removes the state directory with everything in it. An error naming what remains when anything
// does: the first entries that could not be removed, or the directory itself. A directory left only
// because it is a mount point, and empty, is no error: nothing of the agent's is left in it.
base::Status purgeStateDirectory(const std::string& dir);

}  // namespace tarnview::agent
