/*
 * Wraps a process handle in a callable that copies memory out of that process, counting a copy
 * shorter than asked as a failure.
 */
#include "collectors/process/remote_read_windows.h"

namespace tarnview::collectors {

RemoteRead processMemoryReader(HANDLE process) {
  return [process](std::uint64_t address, void* out, std::size_t size) {
    SIZE_T done = 0;
    return ReadProcessMemory(process,
                             reinterpret_cast<LPCVOID>(static_cast<std::uintptr_t>(address)), out,
                             size, &done) &&
           done == size;
  };
}

}  // namespace tarnview::collectors
