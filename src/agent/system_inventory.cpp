/*
 * Answers each inventory question by calling the matching collector function and handing its
 * result back unchanged. Nothing is cached, so two calls can give different answers as the machine
 * changes. The disk walk is the one call that also uses the object's own state, the observer given
 * at construction.
 */
#include "agent/system_inventory.h"

#include "collectors/disk/magic_walk.h"
#include "collectors/network/listeners.h"
#include "collectors/process/gpu_processes.h"
#include "collectors/process/loaded_libs.h"
#include "collectors/process/processes.h"
#include "collectors/software/container_images.h"
#include "collectors/software/installed_apps.h"
#include "collectors/software/package_inventories.h"

namespace tarnview::agent {

std::vector<collectors::Process> SystemInventory::processes() {
  return collectors::CollectProcesses();
}

std::vector<collectors::Listener> SystemInventory::listeners() {
  return collectors::CollectListeners();
}

collectors::MagicWalkResult SystemInventory::walkMagic(
    const std::vector<collectors::MagicRule>& rules, const std::vector<std::string>& homes,
    const std::vector<std::string>& excludePaths, std::chrono::nanoseconds budget) {
  // The other settings keep their defaults; the observer is passed on as it is, including null
  // when none was given.
  collectors::WalkSettings settings;
  settings.observer = walkObserver_;
  return collectors::WalkMagic(rules, homes, excludePaths, budget, settings);
}

collectors::ContainerImages SystemInventory::containerImages(
    const std::vector<std::string>& homes) {
  return collectors::DockerImages(homes);
}

std::vector<collectors::GPUProc> SystemInventory::gpuProcesses() {
  return collectors::NvidiaComputeApps();
}

// Works on the process list the caller passes in and does not take a new one, so the answer is
// tied to the moment that list was collected, usually by processes().
std::vector<collectors::LoadedLib> SystemInventory::loadedLibs(
    const std::vector<collectors::Process>& processes, const std::vector<std::string>& processNames,
    std::chrono::nanoseconds budget) {
  return collectors::LoadedLibs(processes, processNames, budget);
}

std::vector<std::string> SystemInventory::sitePackagesDirs(const std::vector<std::string>& homes) {
  return collectors::SitePackagesDirs(homes);
}

std::vector<collectors::InstalledApp> SystemInventory::installedApps(
    const std::vector<std::string>& homes) {
  return collectors::InstalledApps(homes);
}

}  // namespace tarnview::agent
