/*
 * Answers inventory questions about the running machine by passing each one to a free function in
 * collectors. The methods keep nothing between calls, so a repeated call asks the collector again.
 */
#include "rules/system_inventory.h"

#include "collectors/container_images.h"
#include "collectors/gpu_processes.h"
#include "collectors/installed_apps.h"
#include "collectors/listeners.h"
#include "collectors/loaded_libs.h"
#include "collectors/magic_walk.h"
#include "collectors/package_inventories.h"
#include "collectors/processes.h"

namespace tarnview::rules {

std::vector<collectors::Process> SystemInventory::processes() {
  return collectors::CollectProcesses();
}

std::vector<collectors::Listener> SystemInventory::listeners() {
  return collectors::CollectListeners();
}

MagicWalkOutcome SystemInventory::walkMagic(const std::vector<collectors::MagicRule>& rules,
                                            const std::vector<std::string>& homes,
                                            const std::vector<std::string>& excludePaths,
                                            std::chrono::nanoseconds budget) {
  // homes and excludePaths have the same type, so swapping them would still compile; keep the
  // order the collector expects.
  collectors::MagicWalkResult walk = collectors::WalkMagic(rules, homes, excludePaths, budget);
  // The hits are moved because the local result ends here; hits come first, then stats.
  return {std::move(walk.hits), walk.stats};
}

collectors::ContainerImages SystemInventory::containerImages(
    const std::vector<std::string>& homes) {
  return collectors::DockerImages(homes);
}

std::vector<collectors::GPUProc> SystemInventory::gpuProcesses() {
  return collectors::NvidiaComputeApps();
}

// Works from the process list the caller passes instead of gathering a new one, so the answer
// refers to that snapshot.
std::vector<collectors::LoadedLib> SystemInventory::loadedLibs(
    const std::vector<collectors::Process>& processes, const std::vector<std::string>& processNames,
    std::size_t maxProcesses) {
  return collectors::LoadedLibs(processes, processNames, maxProcesses);
}

std::vector<std::string> SystemInventory::sitePackagesDirs(const std::vector<std::string>& homes) {
  return collectors::SitePackagesDirs(homes);
}

std::vector<collectors::InstalledApp> SystemInventory::installedApps(
    const std::vector<std::string>& homes) {
  return collectors::InstalledApps(homes);
}

}  // namespace tarnview::rules
