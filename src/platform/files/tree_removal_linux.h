#pragma once

#include <string>
#include <vector>

// Removing directory trees as root without following symbolic links: every step goes through
// the descriptor of the directory above it, so a name swapped for a link meanwhile can only
// lose the link, never what it points to.
namespace tarnview::platform {

// The entry names of the open directory, without "." and ".."; none when it cannot be listed.
std::vector<std::string> directoryNamesAt(int dirFd);

// Removes the entry `name` of the open directory with everything below it. A link is removed
// itself. Failures are ignored; a tree deeper than the limit keeps its deepest levels.
void removeTreeAt(int dirFd, const std::string& name);

// removeTreeAt for a path: the last element of `path` inside its parent directory. Nothing
// there is no failure.
void removeTree(const std::string& path);

}  // namespace tarnview::platform
