#pragma once

#include <cstdint>
#include <string>

#include "collectors/process/remote_read.h"

namespace tarnview::collectors {

// Where the command line lies in the 64-bit layout: PEB.ProcessParameters, then
// RTL_USER_PROCESS_PARAMETERS.CommandLine, a UNICODE_STRING.
inline constexpr std::uint64_t kPebProcessParameters = 0x20;
inline constexpr std::uint64_t kParametersCommandLine = 0x70;
inline constexpr std::uint64_t kUnicodeStringBuffer = 8;

// The command line a Windows process keeps in its parameters block (PEB.ProcessParameters->
// CommandLine), read in the 64-bit layout: the agent is a 64-bit program, and a 32-bit process
// has this block too, with the same command line. The block lives in memory the process may
// change at will, so its length is trusted only in whole code units and only up to what a 16-bit
// count holds (32,767 units, the system's own limit). Empty when the block, or all of the text
// it promises, cannot be read.
std::string commandLineFromParameters(const RemoteRead& read, std::uint64_t peb);

}  // namespace tarnview::collectors
