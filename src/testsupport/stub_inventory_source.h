/*
 * Stands in for the real inventory in rule tests: a test fills the public result fields, hands the
 * object to the code under test, and then checks the counters and recorded arguments. Answers are
 * copies of the fields, so a test may change them between calls. The counters are plain integers
 * without locking, which suits calls from one thread at a time.
 */
#pragma once

#include <string>
#include <vector>

#include "rules/inventory_source.h"

namespace tarnview::testsupport {

// An inventory source that answers with what the test put in it and counts what it was asked.
class StubInventorySource : public rules::InventorySource {
 public:
  std::vector<collectors::Process> processList;
  collectors::ContainerImages images;
  std::vector<collectors::GPUProc> gpu;
  std::vector<collectors::LoadedLib> libs;
  std::vector<std::string> sitePackages;
  std::vector<collectors::InstalledApp> apps;

  // These grow with each call and are never reset here, so a test can show that a result was
  // reused or never asked for.
  int imageCalls = 0;
  int gpuCalls = 0;
  int sitePackagesCalls = 0;
  int appCalls = 0;
  // The recorded arguments hold the latest call alone, as each call overwrites them.
  std::vector<std::string> imageHomes;
  std::vector<std::string> libProcessNames;
  std::chrono::nanoseconds libBudget{0};
  // Just the number of processes passed in, not the processes themselves.
  std::size_t libProcessCount = 0;

  // Not counted, unlike the calls for images, GPU processes, site packages and apps.
  std::vector<collectors::Process> processes() override { return processList; }
  // No field feeds this or walkMagic: both report nothing, whatever the arguments.
  std::vector<collectors::Listener> listeners() override { return {}; }
  collectors::MagicWalkResult walkMagic(const std::vector<collectors::MagicRule>&,
                                        const std::vector<std::string>&,
                                        const std::vector<std::string>&,
                                        std::chrono::nanoseconds) override {
    return {};
  }
  collectors::ContainerImages containerImages(const std::vector<std::string>& homes) override {
    ++imageCalls;
    imageHomes = homes;
    return images;
  }
  std::vector<collectors::GPUProc> gpuProcesses() override {
    ++gpuCalls;
    return gpu;
  }
  std::vector<collectors::LoadedLib> loadedLibs(const std::vector<collectors::Process>& processes,
                                                const std::vector<std::string>& processNames,
                                                std::chrono::nanoseconds budget) override {
    // There is no call counter here; zero may mean an empty list as well as no call.
    libProcessCount = processes.size();
    libProcessNames = processNames;
    libBudget = budget;
    return libs;
  }
  // The argument is ignored, so the answer is the same for any input.
  std::vector<std::string> sitePackagesDirs(const std::vector<std::string>&) override {
    ++sitePackagesCalls;
    return sitePackages;
  }
  std::vector<collectors::InstalledApp> installedApps(const std::vector<std::string>&) override {
    ++appCalls;
    return apps;
  }
};

}  // namespace tarnview::testsupport
