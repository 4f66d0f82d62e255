#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnview::collectors {

// The files mapped into a process, from the text of /proc/<pid>/maps fed in pieces of any size
// (a line may span two): the path column of every file-backed mapping, each path once, in the
// order first seen, at most `maxPaths` of them and `maxPathBytes` of their bytes. Anonymous
// mappings and the kernel's pseudo-paths ("[heap]", "[vdso]") are left out.
class MappedFiles {
 public:
  MappedFiles(std::size_t maxPaths, std::size_t maxPathBytes)
      : maxPaths_(maxPaths), maxPathBytes_(maxPathBytes) {}

  void add(std::string_view text);
  // Takes the last line when the text did not end in a line feed.
  void finish();
  // A new path was met once the bounds were reached: it and all later ones were left out.
  bool full() const { return full_; }
  const std::vector<std::string>& paths() const { return paths_; }
  std::vector<std::string> take() { return std::move(paths_); }

 private:
  void addLine(std::string_view line);

  std::size_t maxPaths_;
  std::size_t maxPathBytes_;
  std::size_t pathBytes_ = 0;
  bool full_ = false;
  // A piece of a line that the next piece continues; never longer than one line.
  std::string partial_;
  std::vector<std::string> paths_;
  std::set<std::string, std::less<>> seen_;
};

// MappedFiles over one whole text, without bounds.
std::vector<std::string> mappedFilePaths(std::string_view maps);

}  // namespace tarnview::collectors
