#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "collectors/disk/magic_walk_types.h"
#include "collectors/network/http_prober.h"
#include "collectors/network/listener.h"
#include "collectors/process/gpu_processes.h"
#include "collectors/process/loaded_libs.h"
#include "collectors/process/process.h"
#include "collectors/software/container_images.h"
#include "collectors/software/installed_apps.h"

namespace tarnview::rules {

// Where an evaluation gets what it inspects: the machine's collectors in the agent, fakes in
// tests. Each call collects afresh; the evaluation decides how often to ask.
class InventorySource {
 public:
  virtual ~InventorySource() = default;
  virtual std::vector<collectors::Process> processes() = 0;
  virtual std::vector<collectors::Listener> listeners() = 0;
  virtual collectors::MagicWalkResult walkMagic(const std::vector<collectors::MagicRule>& rules,
                                                const std::vector<std::string>& homes,
                                                const std::vector<std::string>& excludePaths,
                                                std::chrono::nanoseconds budget) = 0;
  // The loopback prober of one evaluation, with an empty answer cache.
  virtual std::unique_ptr<collectors::HTTPProber> newHTTPProber() {
    return std::make_unique<collectors::HTTPProber>();
  }
  virtual collectors::ContainerImages containerImages(const std::vector<std::string>& homes) = 0;
  virtual std::vector<collectors::GPUProc> gpuProcesses() = 0;
  virtual std::vector<collectors::LoadedLib> loadedLibs(
      const std::vector<collectors::Process>& processes,
      const std::vector<std::string>& processNames, std::chrono::nanoseconds budget) = 0;
  // Sources that know no installed software, such as most test fakes, find none.
  virtual std::vector<std::string> sitePackagesDirs(const std::vector<std::string>&) { return {}; }
  virtual std::vector<collectors::InstalledApp> installedApps(const std::vector<std::string>&) {
    return {};
  }
};

}  // namespace tarnview::rules
