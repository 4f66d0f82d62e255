#include "agent/walk_progress_line.h"

#include <algorithm>
#include <vector>

#include "base/time/duration_text.h"
#include "base/unicode/utf8.h"

namespace tarnview::agent {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};
// Where the width cannot be read, the width of the smallest common terminal.
constexpr int kAssumedColumns = 80;
constexpr std::string_view kEllipsis = "\u2026";

// Where each character of the text begins, in bytes.
std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at += base::utf8::decode(text, at).width) {
    starts.push_back(at);
  }
  return starts;
}

std::size_t characterCount(std::string_view text) { return characterStarts(text).size(); }

// The last `count` characters of the text, behind "…" when some had to go.
std::string keepEnd(std::string_view text, std::size_t count) {
  const std::vector<std::size_t> starts = characterStarts(text);
  if (starts.size() <= count) return std::string(text);
  if (count == 0) return {};
  return std::string(kEllipsis) + std::string(text.substr(starts[starts.size() - count + 1]));
}

std::string keepStart(std::string_view text, std::size_t count) {
  const std::vector<std::size_t> starts = characterStarts(text);
  if (starts.size() <= count) return std::string(text);
  return std::string(text.substr(0, starts[count]));
}

}  // namespace

std::string walkProgressText(const collectors::WalkProgress& progress,
                             std::chrono::nanoseconds elapsed, std::size_t width) {
  const std::string counts =
      "disk walk: " + std::to_string(progress.entries) + " entries, " +
      std::to_string(progress.hits) + (progress.hits == 1 ? " hit, " : " hits, ") +
      base::formatDuration(std::chrono::floor<std::chrono::seconds>(elapsed)) + ", in ";
  const std::size_t countsWidth = characterCount(counts);
  // A terminal too narrow even for the counts gets what fits of them.
  if (countsWidth + 2 > width) return keepStart(counts, width);
  return counts + keepEnd(progress.root, width - countsWidth);
}

WalkProgressLine::WalkProgressLine(std::ostream& terminal, int columns, Clock now)
    : terminal_(terminal),
      // One column short of the width: a line that fills it wraps on some terminals.
      width_(static_cast<std::size_t>(std::max(columns > 0 ? columns : kAssumedColumns, 2) - 1)),
      now_(std::move(now)) {}

void WalkProgressLine::walkProgress(const collectors::WalkProgress& progress) {
  const auto now = now_();
  if (!started_) started_ = now;
  if (lastDrawn_ && now - *lastDrawn_ < kRedrawInterval) return;
  lastDrawn_ = now;
  const std::string text = walkProgressText(progress, now - *started_, width_);
  const std::size_t shown = characterCount(text);
  // Spaces cover what a longer earlier line left behind.
  terminal_ << '\r' << text << std::string(shown_ > shown ? shown_ - shown : 0, ' ') << std::flush;
  shown_ = shown;
}

void WalkProgressLine::erase() {
  if (shown_ == 0) return;
  terminal_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

}  // namespace tarnview::agent
