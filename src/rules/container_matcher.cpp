/*
 * Turns the lists of known and running container images into evidence lines for one rule.
 * matchDocker keeps the images that contain a pattern and appends the running mark;
 * matchDockerRule feeds it from the Inventory and then reads that mark back out of the finished
 * lines to decide the confidence.
 */
#include "rules/container_matcher.h"

#include <algorithm>
#include <set>

#include "base/unicode/unicode.h"

namespace tarnview::rules {
namespace {

constexpr std::string_view kRunningMark = " (running)";

// Case is ignored on both sides, so the pattern "ai/" finds "MyOrg/AI/Tool:1". An empty pattern
// list matches no image.
bool containsAnyPattern(const std::string& image, const std::vector<std::string>& patterns) {
  const std::string lower = base::unicode::toLower(image);
  return std::any_of(patterns.begin(), patterns.end(), [&lower](const std::string& pattern) {
    return lower.find(base::unicode::toLower(pattern)) != std::string::npos;
  });
}

// A container started from "repo" without a tag runs the image "repo:tag" too.
bool isRunning(const std::string& image, const std::set<std::string>& running) {
  // Without a ':' find gives npos, and substr then returns the whole name.
  return running.contains(image) || running.contains(image.substr(0, image.find(':')));
}

}  // namespace

std::vector<std::string> matchDocker(const std::vector<std::string>& images,
                                     const std::vector<std::string>& running, const Match& match) {
  const std::set<std::string> runningSet(running.begin(), running.end());
  std::vector<std::string> lines;
  for (const std::string& image : images) {
    if (!containsAnyPattern(image, match.Patterns)) continue;
    lines.push_back(isRunning(image, runningSet) ? image + std::string(kRunningMark) : image);
  }
  return lines;
}

MatchOutcome matchDockerRule(const Match& match, Inventory& inventory) {
  const collectors::ContainerImages& found = inventory.containerImages();
  MatchOutcome outcome{matchDocker(found.images, found.running, match), ""};
  // The running state survives only as text in the lines, so this literal must stay part of
  // kRunningMark, or running images would no longer confirm.
  const bool running = std::any_of(
      outcome.lines.begin(), outcome.lines.end(),
      [](const std::string& line) { return line.find("(running)") != std::string::npos; });
  if (running) outcome.confidence = "confirmed";
  return outcome;
}

}  // namespace tarnview::rules
