#pragma once

#include <string>

#include "platform/files/whole_file.h"

namespace tarnview::testsupport {

// The whole file, or "" when it cannot be read: for comparisons where a missing file is a
// mismatch like any other.
inline std::string contentsOf(const std::string& path) {
  return platform::readFile(path).value_or("");
}

}  // namespace tarnview::testsupport
