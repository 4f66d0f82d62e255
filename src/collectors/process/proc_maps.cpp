/*
 * Picks the paths of mapped files out of the text of a process's map, which may arrive in pieces.
 * add cuts the text into lines and holds back an unfinished one in partial_, finish hands over the
 * last, and addLine filters, removes duplicates and applies the bounds. Call finish after the last
 * add and before take, which moves the paths out.
 */
#include "collectors/process/proc_maps.h"

#include <limits>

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

void MappedFiles::add(std::string_view text) {
  if (!partial_.empty()) {
    const std::size_t end = text.find('\n');
    // Only the line split between pieces is joined here; later lines are parsed in place. Without
    // a line feed the whole piece is appended and the line stays open.
    partial_.append(text.substr(0, end));
    if (end == std::string_view::npos) return;
    addLine(partial_);
    partial_.clear();
    text.remove_prefix(end + 1);
  }
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    addLine(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  // Copied, because the caller's piece may be gone by the next call.
  partial_.assign(text);
}

void MappedFiles::finish() {
  if (!partial_.empty()) addLine(partial_);
  partial_.clear();
}

void MappedFiles::addLine(std::string_view line) {
  // address, permissions, offset, device, inode, then the path, which may hold spaces
  for (int field = 0; field < 4; ++field) takeField(line);
  const std::string_view inode = takeField(line);
  const std::size_t pathStart = line.find_first_not_of(' ');
  // Inode 0 means no file behind the mapping; a line with too few fields gives an empty inode.
  if (inode.empty() || inode == "0" || pathStart == std::string_view::npos) return;
  const std::string_view path = line.substr(pathStart);
  // Repeats are dropped before the bounds are checked, so meeting a kept path again does not set
  // full_.
  if (!path.starts_with('/') || seen_.contains(path)) return;
  if (full_ || paths_.size() >= maxPaths_ || pathBytes_ + path.size() > maxPathBytes_) {
    // Stays set, so a later, shorter path that would still fit is refused too and the kept ones
    // are the first seen. With 13 bytes allowed, a second 7-byte path makes 14 and is refused.
    full_ = true;
    return;
  }
  pathBytes_ += path.size();
  seen_.emplace(path);
  paths_.emplace_back(path);
}

std::vector<std::string> mappedFilePaths(std::string_view maps) {
  constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
  MappedFiles files(kUnbounded, kUnbounded);
  files.add(maps);
  files.finish();
  return files.take();
}

}  // namespace tarnview::collectors
