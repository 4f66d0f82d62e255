#include "testsupport/source_tree.h"

namespace tarnview::testsupport {

// Only this file knows where the tree is, so that every other test object compiles the same
// in any clone and a compiler cache can share it.
std::string sourcePath(std::string_view relative) {
  return std::string(TARNVIEW_SOURCE_DIR) + "/" + std::string(relative);
}

}  // namespace tarnview::testsupport
