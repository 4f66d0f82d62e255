#pragma once

#include <vector>

#include "base/error.h"
#include "collectors/process/process.h"

namespace tarnview::collectors {

// The processes as the PowerShell query of Win32_Process lists them: the tool path, for when
// the system's own interfaces fail. An error when PowerShell fails or prints nothing; a list
// cut at the runner's allowance keeps its whole rows and logs that it is short.
base::Result<std::vector<Process>> processesFromQuery();

}  // namespace tarnview::collectors
