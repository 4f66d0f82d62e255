/*
 * Compares the cleaned spellings first, then falls back to file identity on disk.
 */
#include "platform/files/same_path.h"

namespace tarnview::platform {

bool samePath(const std::string& a, const std::string& b) {
  const std::string absoluteA = absoluteCleanPath(a);
  const std::string absoluteB = absoluteCleanPath(b);
  // Two failed conversions both give "" and must not count as equal.
  if (!absoluteA.empty() && absoluteA == absoluteB) return true;
  return sameFileOnDisk(a, b);
}

}  // namespace tarnview::platform
