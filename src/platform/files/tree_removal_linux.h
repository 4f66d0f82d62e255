#pragma once

#include <string>
#include <vector>

#include "platform/files/tree_removal.h"

// The descriptor-based steps of removeTree, for callers that hold the directory open already.
namespace tarnview::platform {

// The entry names of the open directory, without "." and ".."; none when it cannot be listed.
std::vector<std::string> directoryNamesAt(int dirFd);

// removeTree for the entry `name` of the open directory.
void removeTreeAt(int dirFd, const std::string& name);

}  // namespace tarnview::platform
