/*
 * Pins down that an inventory asks its source for costly lists on first read and then answers from
 * what it kept. A stub source counts the calls, so zero after construction and one after repeated
 * reads show both halves.
 */
#include "rules/inventory.h"

#include <gtest/gtest.h>

#include "testsupport/stub_inventory_source.h"

namespace tarnview::rules {
namespace {

TEST(Inventory, CollectsCostlyInventoriesOnFirstUseOnly) {
  testsupport::StubInventorySource source;
  Inventory inventory(source, {"/home/a", "/home/b"});
  EXPECT_EQ(source.imageCalls, 0);
  EXPECT_EQ(source.gpuCalls, 0);

  // Empty answers are kept too: an absent engine is not asked again.
  EXPECT_TRUE(inventory.containerImages().images.empty());
  // This is a second read of the same answer through its other field, so the image count below
  // stays at one.
  EXPECT_TRUE(inventory.containerImages().running.empty());
  EXPECT_TRUE(inventory.gpuProcesses().empty());
  EXPECT_TRUE(inventory.gpuProcesses().empty());
  EXPECT_EQ(source.imageCalls, 1);
  EXPECT_EQ(source.gpuCalls, 1);
  // The homes given to the constructor reach the image query unchanged and in order.
  EXPECT_EQ(source.imageHomes, (std::vector<std::string>{"/home/a", "/home/b"}));
}

TEST(Inventory, CollectsInstalledSoftwareOnFirstUseOnly) {
  testsupport::StubInventorySource source;
  source.sitePackages = {"/home/a/.venv/lib/python3.12/site-packages"};
  Inventory inventory(source, {"/home/a"});
  EXPECT_EQ(source.sitePackagesCalls, 0);
  EXPECT_EQ(source.appCalls, 0);

  // A non-empty answer is kept just as the empty ones are.
  EXPECT_EQ(inventory.sitePackagesDirs(), source.sitePackages);
  EXPECT_EQ(inventory.sitePackagesDirs(), source.sitePackages);
  EXPECT_TRUE(inventory.installedApps().empty());
  EXPECT_TRUE(inventory.installedApps().empty());
  EXPECT_EQ(source.sitePackagesCalls, 1);
  EXPECT_EQ(source.appCalls, 1);
}

}  // namespace
}  // namespace tarnview::rules
