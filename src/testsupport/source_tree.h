#pragma once

#include <string>
#include <string_view>

namespace tarnview::testsupport {

// A file of the source tree this test build was made from (fixtures, packaging, documents),
// by its path relative to the tree's root.
std::string sourcePath(std::string_view relative);

}  // namespace tarnview::testsupport
