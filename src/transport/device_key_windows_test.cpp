/*
 * Checks on Windows that loadOrCreateKey reports a key file it cannot read and leaves its content
 * alone. A second handle with a restrictive share mode causes the failure.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/files/whole_file.h"
#include "platform/windows/unique_handle_windows.h"
#include "platform/windows/utf16_windows.h"
#include "testsupport/temp_dir.h"
#include "transport/device_key.h"

namespace tarnview::transport {
namespace {

constexpr const char* kSeedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";

// Another program holds the key open and lets others write it but not read it.
TEST(DeviceKeyWindows, AKeyThatCannotBeReadIsAnErrorAndStaysAsItWas) {
  testsupport::TempDir dir;
  const std::string key = dir.path("device.key");
  ASSERT_TRUE(platform::writeFile(key, kSeedHex, 0600));
  {
    // Without FILE_SHARE_READ, any later open for reading fails with a sharing violation while
    // this handle lives.
    platform::UniqueHandle holder(CreateFileW(platform::toUtf16(key).c_str(), GENERIC_READ,
                                              FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                              nullptr));
    ASSERT_TRUE(holder.valid());
    const base::Result<DeviceKey> loaded = loadOrCreateKey(key);
    EXPECT_FALSE(loaded) << "a new key in place of the unreadable one";
  }
  // The holder is closed by now; otherwise this read would fail too and yield the empty string.
  EXPECT_EQ(platform::readFile(key).value_or(""), kSeedHex);
}

}  // namespace
}  // namespace tarnview::transport
