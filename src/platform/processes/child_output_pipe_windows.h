#pragma once

#include <string>

#include "base/error.h"
#include "platform/windows/unique_handle_windows.h"

namespace tarnview::platform {

// The pipe that carries one child's standard output: an overlapped read end for us and an
// inheritable write end for the child. Only this process's user may open it, and its name
// cannot be guessed, so that no other program can take the child's end first.
struct ChildOutputPipe {
  std::string name;  // \\.\pipe\...
  UniqueHandle read;
  UniqueHandle write;
};

base::Result<ChildOutputPipe> createChildOutputPipe();

}  // namespace tarnview::platform
