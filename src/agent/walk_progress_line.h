#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "collectors/disk/walk_observer.h"

namespace tarnview::agent {

// The disk walk's progress as one line on a terminal: entries visited, hits, elapsed time and
// the current root, redrawn at most ten times a second and kept shorter than the terminal is
// wide. Whoever writes anything else to the terminal erases the line first; it is drawn again
// with the next progress.
class WalkProgressLine : public collectors::WalkObserver {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `columns` is the terminal's width; 0 when it is not known.
  WalkProgressLine(
      std::ostream& terminal, int columns,
      Clock now = [] { return std::chrono::steady_clock::now(); });
  ~WalkProgressLine() override { erase(); }
  WalkProgressLine(const WalkProgressLine&) = delete;
  WalkProgressLine& operator=(const WalkProgressLine&) = delete;

  void walkProgress(const collectors::WalkProgress& progress) override;
  // Removes the line, if one shows, and leaves the cursor at the start of the empty line.
  void erase();

 private:
  std::ostream& terminal_;
  std::size_t width_;  // the longest line, in characters
  Clock now_;
  std::optional<std::chrono::steady_clock::time_point> started_;
  std::optional<std::chrono::steady_clock::time_point> lastDrawn_;
  std::size_t shown_ = 0;  // characters of the line on screen; 0 when none shows
};

// The progress line's text, at most `width` characters: the root is cut from the left, behind
// "…", to make it fit.
std::string walkProgressText(const collectors::WalkProgress& progress,
                             std::chrono::nanoseconds elapsed, std::size_t width);

}  // namespace tarnview::agent
