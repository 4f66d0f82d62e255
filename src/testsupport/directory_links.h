#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarnview::testsupport {

// Links to directories for tests: a symbolic link where the system makes one; under Wine, which
// makes no Windows links but shows a Unix link to a directory as one, a Unix link. On Windows
// the links go, as links, when the object does: Wine deletes what a link points to when asked to
// delete the link.
class DirectoryLinks {
 public:
  DirectoryLinks() = default;
  DirectoryLinks(const DirectoryLinks&) = delete;
  DirectoryLinks& operator=(const DirectoryLinks&) = delete;
  ~DirectoryLinks();

  // A link at `link` to the directory `target`; false where none can be made.
  bool make(const std::string& target, const std::string& link);
  // Whether the links made are the system's own. Wine's are Unix links, which Windows programs
  // under Wine cannot remove: opening one without following it still opens its target.
  bool systemsOwn() const { return !unixLinksMade_; }

 private:
  std::vector<std::pair<std::string, std::string>> links_;  // path, Unix path when Wine's
  bool unixLinksMade_ = false;
};

}  // namespace tarnview::testsupport
