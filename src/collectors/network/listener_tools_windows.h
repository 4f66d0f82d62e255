#pragma once

#include <vector>

#include "base/error.h"
#include "collectors/network/listener.h"

namespace tarnview::collectors {

// The listeners as tasklist and netstat list them: the tool path, for when the system's own
// interfaces fail. Without tasklist every name is empty; an error when neither netstat run
// succeeds.
base::Result<std::vector<Listener>> listenersFromTools();

}  // namespace tarnview::collectors
