#include "collectors/container_images.h"

#include <algorithm>

#include "base/lines.h"
#include "base/unicode.h"
#include "collectors/command_runner.h"
#include "collectors/tool_paths.h"

namespace tarnview::collectors {
namespace {

// A failed run adds nothing, whatever it printed before failing.
void addOutputOf(const CommandResult& result, std::vector<std::string>& list) {
  if (!result.error) addNewLines(result.output, list);
}

}  // namespace

void addNewLines(std::string_view output, std::vector<std::string>& list) {
  for (std::string_view raw : base::splitLines(output)) {
    const std::string_view line = base::unicode::trimSpace(raw);
    if (line.empty() || std::find(list.begin(), list.end(), line) != list.end()) continue;
    list.emplace_back(line);
  }
}

ContainerImages containerImagesFrom(const std::string& client,
                                    std::chrono::milliseconds timeLimit) {
  const Deadline deadline = std::chrono::steady_clock::now() + timeLimit;
  ContainerImages found;
  addOutputOf(run(deadline, client, {"images", "--format", "{{.Repository}}:{{.Tag}}"}),
              found.images);
  addOutputOf(run(deadline, client, {"ps", "--format", "{{.Image}}"}), found.running);
  return found;
}

ContainerImages DockerImages(const std::vector<std::string>&) {
  const std::optional<std::string> client = firstExisting(containerClientPaths());
  if (!client) return {};
  return containerImagesFrom(*client);
}

}  // namespace tarnview::collectors
