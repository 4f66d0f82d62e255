#pragma once

#include <string>

namespace tarnview::platform {

// Removes `path` with everything below it, as root or an administrator may, without ever
// following a link: a symbolic link, junction or other reparse point is removed itself and
// never entered, and every step goes through the open directory above it, so a name swapped
// for a link meanwhile can only lose the link. A directory below `path` on another file system
// than `path` itself (a mount point on Linux) is left with what it holds; `path` may be a
// mount point, which is emptied and stays. Failures are ignored (see the caller's check of what
// remains); a tree deeper than 256 levels keeps its deepest ones. Nothing at `path` is no
// failure.
void removeTree(const std::string& path);

}  // namespace tarnview::platform
