#pragma once

#include "base/error.h"

namespace tarnview::agent {

// What a command ends with: the process exit code, or the error that stopped it, whose line
// runCommandLine writes to the command's error stream before exiting with 1.
using CommandResult = base::Result<int>;

}  // namespace tarnview::agent
