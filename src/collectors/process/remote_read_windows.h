#pragma once

#include <windows.h>

#include "collectors/process/remote_read.h"

namespace tarnview::collectors {

// Reads the memory of the process through ReadProcessMemory. The handle needs PROCESS_VM_READ
// (openForMemoryReading gives one) and must stay open while the reader is used.
RemoteRead processMemoryReader(HANDLE process);

}  // namespace tarnview::collectors
