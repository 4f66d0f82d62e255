#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/inventory_source.h"

namespace tarnview::rules {

// The inventories of one evaluation. Processes and listeners are collected, and the HTTP
// prober made, up front; the costly ones are collected when the first rule that needs them
// asks, and then at most once, also when they come back empty.
class Inventory {
 public:
  Inventory(InventorySource& source, std::vector<std::string> homes);

  InventorySource& source() { return source_; }
  const std::vector<std::string>& homes() const { return homes_; }
  const std::vector<collectors::Process>& processes() const { return processes_; }
  const std::vector<collectors::Listener>& listeners() const { return listeners_; }
  // Shared by every "http" rule of the evaluation, and by the threads each one probes from.
  collectors::HTTPProber& prober() { return *prober_; }
  const collectors::ContainerImages& containerImages();
  const std::vector<collectors::GPUProc>& gpuProcesses();
  const std::vector<std::string>& sitePackagesDirs();
  const std::vector<collectors::InstalledApp>& installedApps();

 private:
  InventorySource& source_;
  std::vector<std::string> homes_;
  std::vector<collectors::Process> processes_;
  std::vector<collectors::Listener> listeners_;
  std::unique_ptr<collectors::HTTPProber> prober_;
  std::optional<collectors::ContainerImages> containerImages_;
  std::optional<std::vector<collectors::GPUProc>> gpuProcesses_;
  std::optional<std::vector<std::string>> sitePackagesDirs_;
  std::optional<std::vector<collectors::InstalledApp>> installedApps_;
};

}  // namespace tarnview::rules
