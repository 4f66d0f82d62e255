#pragma once

#include <string>

namespace tarnview::platform {

// True when the two paths name one file: equal once made absolute and clean, or, failing that,
// two existing paths with the same volume and file index (hard links, other spellings).
bool samePath(const std::string& a, const std::string& b);

// The path made absolute against the working directory and cleaned; "" when that fails.
std::string absoluteCleanPath(const std::string& path);

// Both paths exist and denote the same file on the same volume.
bool sameFileOnDisk(const std::string& a, const std::string& b);

}  // namespace tarnview::platform
