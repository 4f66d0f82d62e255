#include "collectors/process/proc_maps.h"

#include <set>

#include "base/text/split.h"

namespace tarnview::collectors {
namespace {

// Cuts the next field, separated by spaces, off the front of the line.
std::string_view takeField(std::string_view& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  const std::size_t end = line.find(' ');
  const std::string_view field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

}  // namespace

std::vector<std::string> mappedFilePaths(std::string_view maps) {
  std::vector<std::string> paths;
  std::set<std::string_view> seen;
  for (std::string_view line : base::splitAt(maps, '\n')) {
    // address, permissions, offset, device, inode, then the path, which may hold spaces
    for (int field = 0; field < 4; ++field) takeField(line);
    const std::string_view inode = takeField(line);
    const std::size_t pathStart = line.find_first_not_of(' ');
    if (inode.empty() || inode == "0" || pathStart == std::string_view::npos) continue;
    const std::string_view path = line.substr(pathStart);
    if (!path.starts_with('/') || !seen.insert(path).second) continue;
    paths.emplace_back(path);
  }
  return paths;
}

}  // namespace tarnview::collectors
