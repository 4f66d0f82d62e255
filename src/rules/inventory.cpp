/*
 * Holds what one evaluation has collected, so that its rules work from the same data. The
 * constructor asks for processes, listeners and a prober; the getters below fill an optional on
 * first use and return a reference that stays valid as long as the inventory.
 */
#include "rules/inventory.h"

namespace tarnview::rules {

// The source is kept by reference for the later getters and must outlive the inventory.
Inventory::Inventory(InventorySource& source, std::vector<std::string> homes)
    : source_(source),
      homes_(std::move(homes)),
      processes_(source.processes()),
      listeners_(source.listeners()),
      prober_(source.newHTTPProber()) {}

const collectors::ContainerImages& Inventory::containerImages() {
  if (!containerImages_) containerImages_ = source_.containerImages(homes_);
  return *containerImages_;
}

const std::vector<collectors::GPUProc>& Inventory::gpuProcesses() {
  if (!gpuProcesses_) gpuProcesses_ = source_.gpuProcesses();
  return *gpuProcesses_;
}

const std::vector<std::string>& Inventory::sitePackagesDirs() {
  if (!sitePackagesDirs_) sitePackagesDirs_ = source_.sitePackagesDirs(homes_);
  return *sitePackagesDirs_;
}

const std::vector<collectors::InstalledApp>& Inventory::installedApps() {
  if (!installedApps_) installedApps_ = source_.installedApps(homes_);
  return *installedApps_;
}

}  // namespace tarnview::rules
