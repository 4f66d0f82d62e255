/*
 * Checks IsPlaceholder against attribute masks with and without the two marking bits.
 */
#include "collectors/disk/placeholder.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(IsPlaceholder, OfflineOrRecallOnDataAccess) {
  // 0x401020 combines both marking bits with an unrelated one, which must not disturb the result.
  const std::pair<uint32_t, bool> cases[] = {
      {0, false},       {0x20, false},    {0x1000, true},
      {0x400000, true}, {0x401020, true}, {0x40000 /* recall on open */, false},
  };
  for (const auto& [attributes, want] : cases) {
    EXPECT_EQ(IsPlaceholder(platform::FileInfo{platform::FileKind::Regular, 1, attributes}), want)
        << std::hex << attributes;
  }
}

}  // namespace
}  // namespace tarnview::collectors
