#pragma once

#include "base/error.h"

namespace tarnview::agent {

// Whether this machine can run the agent as a service at all, asked before the install writes
// anything, so that a machine that cannot is left as it was.
base::Status checkServiceManager();

}  // namespace tarnview::agent
