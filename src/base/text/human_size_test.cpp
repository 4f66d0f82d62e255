/*
 * Checks HumanSize on both sides of a unit change, for a negative count and at the int64 maximum.
 */
#include "base/text/human_size.h"

#include <gtest/gtest.h>

namespace tarnview::base {
namespace {

TEST(HumanSize, BinaryUnitsWithOneDecimal) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 B"},
      {-5, "-5 B"},
      {1023, "1023 B"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {5368709120, "5.0 GB"},
      {INT64_MAX, "8.0 EB"},
  };
  // Streaming bytes names the failing row.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(HumanSize(bytes), text) << bytes;
}

}  // namespace
}  // namespace tarnview::base
