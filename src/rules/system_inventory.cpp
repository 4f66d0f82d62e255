#include "rules/system_inventory.h"

#include "collectors/container_images.h"
#include "collectors/gpu_processes.h"
#include "collectors/listeners.h"
#include "collectors/loaded_libs.h"

namespace tarnview::rules {

// Each collector replaces its empty answer here as it is built.

std::vector<collectors::Process> SystemInventory::processes() { return {}; }

std::vector<collectors::Listener> SystemInventory::listeners() {
  return collectors::CollectListeners();
}

MagicWalkOutcome SystemInventory::walkMagic(const std::vector<collectors::MagicRule>&,
                                            const std::vector<std::string>&,
                                            const std::vector<std::string>&,
                                            std::chrono::nanoseconds) {
  return {};
}

collectors::ContainerImages SystemInventory::containerImages(
    const std::vector<std::string>& homes) {
  return collectors::DockerImages(homes);
}

std::vector<collectors::GPUProc> SystemInventory::gpuProcesses() {
  return collectors::NvidiaComputeApps();
}

std::vector<collectors::LoadedLib> SystemInventory::loadedLibs(
    const std::vector<collectors::Process>& processes, const std::vector<std::string>& processNames,
    std::size_t maxProcesses) {
  return collectors::LoadedLibs(processes, processNames, maxProcesses);
}

}  // namespace tarnview::rules
