#include "collectors/software/container_images.h"

#include <unordered_set>

#include "base/text/split.h"
#include "base/unicode/unicode.h"
#include "collectors/software/tool_paths.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {
namespace {

// A failed run adds nothing, whatever it printed before failing.
void addOutputOf(const platform::CommandResult& result, std::vector<std::string>& list) {
  if (!result.error) addNewLines(result.output, list);
}

}  // namespace

// A client may print a line for each of tens of thousands of images: each is looked up in a
// hash set, not in the list.
void addNewLines(std::string_view output, std::vector<std::string>& list) {
  std::unordered_set<std::string> seen(list.begin(), list.end());
  for (std::string_view raw : base::splitAt(output, '\n')) {
    const std::string_view line = base::unicode::trimSpace(raw);
    if (line.empty() || !seen.emplace(line).second) continue;
    list.emplace_back(line);
  }
}

ContainerImages containerImagesFrom(const std::string& client,
                                    std::chrono::milliseconds timeLimit) {
  const platform::Deadline deadline = std::chrono::steady_clock::now() + timeLimit;
  ContainerImages found;
  addOutputOf(platform::run(deadline, client, {"images", "--format", "{{.Repository}}:{{.Tag}}"}),
              found.images);
  addOutputOf(platform::run(deadline, client, {"ps", "--format", "{{.Image}}"}), found.running);
  return found;
}

ContainerImages DockerImages(const std::vector<std::string>&) {
  const std::optional<std::string> client = firstExisting(containerClientPaths());
  if (!client) return {};
  return containerImagesFrom(*client);
}

}  // namespace tarnview::collectors
