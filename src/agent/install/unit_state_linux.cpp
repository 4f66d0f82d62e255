#include "agent/install/unit_state_linux.h"

#include <map>

namespace tarnview::agent {
namespace {

// "Name=value" lines; a line without "=" is skipped.
std::map<std::string, std::string, std::less<>> properties(std::string_view text) {
  std::map<std::string, std::string, std::less<>> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
      found.emplace(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return found;
}

std::string valueOf(const std::map<std::string, std::string, std::less<>>& found,
                    std::string_view name) {
  const auto it = found.find(name);
  return it == found.end() ? "" : it->second;
}

}  // namespace

std::string serviceStateWord(std::string_view showOutput) {
  const auto found = properties(showOutput);
  const std::string load = valueOf(found, "LoadState");
  const std::string active = valueOf(found, "ActiveState");
  if (load == "not-found") return "not installed";
  if (active.empty()) return "installed";
  // Reloading and refreshing happen to a unit whose process runs on.
  if (active == "active" || active == "reloading" || active == "refreshing") return "running";
  // Maintenance is a stopped unit whose directories are being cleaned.
  if (active == "inactive" || active == "failed" || active == "maintenance") return "stopped";
  if (active == "activating") {
    // Between a failure and the restart RestartSec later nothing runs.
    return valueOf(found, "SubState") == "auto-restart" ? "stopped" : "starting";
  }
  if (active == "deactivating") return "stopping";
  return "state " + active;
}

}  // namespace tarnview::agent
