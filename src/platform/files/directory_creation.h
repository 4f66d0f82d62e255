#pragma once

#include <string>

#include "base/error.h"

namespace tarnview::platform {

enum class PathKind { Missing, Directory, Other };

// What is at path (a link counts as what it points to); Missing also when it cannot be
// examined.
PathKind pathKind(const std::string& path);

// Whether path, following links, is a directory; every error gives false.
bool isDirectory(const std::string& path);

// Creates one directory. Permissions are Unix mode bits, less the process umask; Windows
// ignores them (the parent's access list applies).
base::Status makeDirectory(const std::string& path, unsigned permissions);

// Creates the directory with every missing ancestor, each with the permissions. An existing
// directory is success; anything else in the way is an error.
base::Status createDirectories(const std::string& path, unsigned permissions);

}  // namespace tarnview::platform
