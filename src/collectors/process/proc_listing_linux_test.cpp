#include "collectors/process/proc_listing_linux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

// Targets longer than the first buffer come back whole, not cut at its end.
TEST(ProcLinkTarget, ReadsShortAndLongTargetsWhole) {
  testsupport::TempDir temp;
  for (const std::size_t length : {1, 255, 256, 257, 1000}) {
    const std::string target(length, 't');
    const std::string link = temp.path("link" + std::to_string(length));
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(procLinkTarget(link), target) << length;
  }
  EXPECT_EQ(procLinkTarget(temp.path("missing")), std::nullopt);
}

}  // namespace
}  // namespace tarnview::collectors
