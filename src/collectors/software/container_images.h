#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tarnview::collectors {

// Image names as "repository:tag", each once, in the order the client printed them.
struct ContainerImages {
  std::vector<std::string> images;   // present on the machine
  std::vector<std::string> running;  // used by running containers

  friend bool operator==(const ContainerImages&, const ContainerImages&) = default;
};

// The images of the first installed container client (Docker, then Podman) against its
// default engine; empty lists when none is installed or the engine does not answer. The
// homes are not consulted: the client runs with the agent's own environment.
ContainerImages DockerImages(const std::vector<std::string>& homes);

// Both listings together get this long; an engine that does not answer must not hold up
// the scan.
inline constexpr std::chrono::seconds kContainerDeadline{8};

// The same with the client at a given path and time for both listings.
ContainerImages containerImagesFrom(const std::string& client,
                                    std::chrono::milliseconds timeLimit = kContainerDeadline);

// Adds every trimmed, non-empty line of the output that the list does not hold yet.
void addNewLines(std::string_view output, std::vector<std::string>& list);

}  // namespace tarnview::collectors
