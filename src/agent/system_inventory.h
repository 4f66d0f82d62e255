/*
 * Implements the rules' inventory interface on top of the collectors that read the real machine.
 * Callers reach it through rules::InventorySource, so another source can take its place without
 * changing them. The object holds no results, only the observer that walkMagic hands to the disk
 * walk.
 */
#pragma once

#include "collectors/disk/walk_observer.h"
#include "rules/inventory_source.h"

namespace tarnview::agent {

// The machine's own collectors.
class SystemInventory : public rules::InventorySource {
 public:
  // `walkObserver`, when given, follows the disk walk; it must outlive the inventory.
  explicit SystemInventory(collectors::WalkObserver* walkObserver = nullptr)
      : walkObserver_(walkObserver) {}

  std::vector<collectors::Process> processes() override;
  std::vector<collectors::Listener> listeners() override;
  // The budget is a duration handed on to the walk; it is not shared with loadedLibs, which takes
  // its own.
  collectors::MagicWalkResult walkMagic(const std::vector<collectors::MagicRule>& rules,
                                        const std::vector<std::string>& homes,
                                        const std::vector<std::string>& excludePaths,
                                        std::chrono::nanoseconds budget) override;
  collectors::ContainerImages containerImages(const std::vector<std::string>& homes) override;
  std::vector<collectors::GPUProc> gpuProcesses() override;
  std::vector<collectors::LoadedLib> loadedLibs(const std::vector<collectors::Process>& processes,
                                                const std::vector<std::string>& processNames,
                                                std::chrono::nanoseconds budget) override;
  std::vector<std::string> sitePackagesDirs(const std::vector<std::string>& homes) override;
  std::vector<collectors::InstalledApp> installedApps(
      const std::vector<std::string>& homes) override;

 private:
  // Not owned and never deleted here; null when the caller wants no progress.
  collectors::WalkObserver* walkObserver_;
};

}  // namespace tarnview::agent
