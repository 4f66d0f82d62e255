/*
 * Picks the first usable entry from an ordered list of candidate paths.
 */
#include "collectors/software/tool_paths.h"

#include <filesystem>
#include <system_error>

namespace tarnview::collectors {

std::optional<std::string> firstExisting(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined counts as missing.
    // The u8string makes the bytes read as UTF-8 on every platform.
    if (std::filesystem::exists(std::u8string(path.begin(), path.end()), error)) return path;
  }
  return std::nullopt;
}

}  // namespace tarnview::collectors
