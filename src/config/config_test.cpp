/*
 * Tests the starting values, the bounding of minutes and the merging of records. The merge test
 * compares whole records, so it also catches a change to a field that should have been left alone.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include "config/default_server.h"
#include "config/state_dirs.h"

namespace tarnview::config {
namespace {

TEST(Config, Defaults) {
  const Config c = Defaults();
  EXPECT_EQ(c.ServerURL, defaultServerURL);
  EXPECT_EQ(c.ServerURL.rfind("https://", 0), 0u);
  EXPECT_EQ(c.EnrollmentToken, "");
  EXPECT_EQ(c.Group, "default");
  EXPECT_EQ(c.HeartbeatMinutes, 5);
  EXPECT_EQ(c.FullScanMinutes, 360);
  EXPECT_TRUE(c.ExcludePaths.empty());
  // Unset rather than false, so that a merge can tell "not configured" from "switched on".
  EXPECT_FALSE(c.DisableFileScan.has_value());
  EXPECT_EQ(c.ProxyURL, "");
  EXPECT_EQ(c.StateDir, defaultStateDir());
  EXPECT_EQ(c.LogDir, defaultLogDir());
  EXPECT_EQ(c.Source, "defaults");
}

TEST(Config, FileScanDisabledOnlyWhenPresentAndTrue) {
  Config c;
  EXPECT_FALSE(c.FileScanDisabled());
  c.DisableFileScan = false;
  EXPECT_FALSE(c.FileScanDisabled());
  c.DisableFileScan = true;
  EXPECT_TRUE(c.FileScanDisabled());
}

TEST(Config, ClampMinutes) {
  struct Case {
    std::int64_t value, lower, upper, out;
  };
  // The first six rows use ordinary bounds, with both limits included: 1440 stays 1440, while 2000
  // comes down to it.
  const Case cases[] = {
      {0, 1, 1440, 1},
      {-3, 1, 1440, 1},
      {1, 1, 1440, 1},
      {1440, 1, 1440, 1440},
      {2000, 1, 1440, 1440},
      {2, 5, 10080, 5},
      // Crossed bounds: the lower one is tested first and wins below it.
      {7, 20, 10, 20},
      {15, 20, 10, 20},
      {30, 20, 10, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampMinutes(c.value, c.lower, c.upper), c.out)
        << c.value << " in " << c.lower << ".." << c.upper;
  }
}

TEST(Config, MergeCopiesOnlyWhatTheSourceSets) {
  Config target = Defaults();
  // Non-default values here make a wrongly copied empty list or absent switch show up.
  target.ExcludePaths = {"C:\\old", "D:\\old"};
  target.DisableFileScan = true;
  const Config before = target;

  Config unset;
  // Negative minutes count as unset, and merge does not copy the two directories at all, so only
  // the label may change.
  unset.HeartbeatMinutes = -4;
  unset.StateDir = "elsewhere";
  unset.LogDir = "elsewhere";
  merge(target, unset, "config.json");
  Config expected = before;
  expected.Source = "config.json";
  EXPECT_EQ(target, expected);

  Config source;
  source.ServerURL = "https://mdm.example";
  source.EnrollmentToken = "tok";
  source.Group = "lab";
  source.HeartbeatMinutes = 2;
  source.FullScanMinutes = 90;
  source.ExcludePaths = {"E:\\new"};
  // Must replace the true set on target above.
  source.DisableFileScan = false;
  source.ProxyURL = "http://proxy:8080";
  merge(target, source, "registry");
  // The source sets each field that merge can copy, so the expected record is the source itself
  // with target's directories and the new label.
  expected = source;
  expected.StateDir = before.StateDir;
  expected.LogDir = before.LogDir;
  expected.Source = "registry";
  EXPECT_EQ(target, expected);
}

}  // namespace
}  // namespace tarnview::config
