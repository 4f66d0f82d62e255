#pragma once

#include <cstdint>
#include <string>

namespace tarnview::collectors {

// The full path of the process's executable; empty when the system withholds it or the process
// has ended.
std::string processImagePath(std::int64_t pid);

// The process's command line: asked of the system, or read from the process's own parameters
// block where the system does not answer that question (older Windows, Wine). Empty when it is
// withheld, unreadable or the process has ended.
std::string processCommandLine(std::int64_t pid);

}  // namespace tarnview::collectors
