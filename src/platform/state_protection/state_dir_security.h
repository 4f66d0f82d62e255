#pragma once

#include <string>

#include "base/error.h"

namespace tarnview::platform {

// Makes `dir` a directory only the system and administrators (Linux: root) can reach: it is
// created when missing, a link in its place is removed without following it, a directory found
// under another owner is emptied, and inside it links and entries of other owners are removed
// two levels deep. Fails, naming the entry, when any of those is still there afterwards.
base::Status secureStateDir(const std::string& dir);

// secureStateDir when the process is elevated; otherwise the error "not elevated", touching
// nothing.
base::Status stateDirUsable(const std::string& dir);

}  // namespace tarnview::platform
