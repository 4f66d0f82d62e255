#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"
#include "transport/device_key.h"

namespace tarnview::transport {
namespace {

constexpr const char* kSeedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr uid_t kNobody = 65534;

// A key file that may be written but not read: the open for reading fails while one for
// writing would succeed. Root reads everything, so root looks at it as another user, on a
// thread of its own (the file-system user is per thread).
base::Result<DeviceKey> loadUnreadable(const testsupport::TempDir& dir, const std::string& key) {
  EXPECT_EQ(::chmod(key.c_str(), 0200), 0);
  if (::geteuid() != 0) return loadOrCreateKey(key);
  EXPECT_EQ(::chown(key.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  std::optional<base::Result<DeviceKey>> loaded;
  std::thread([&] {
    ::setfsuid(kNobody);
    loaded = loadOrCreateKey(key);
    ::setfsuid(0);
  }).join();
  return std::move(*loaded);
}

TEST(DeviceKeyLinux, AKeyThatCannotBeReadIsAnErrorAndStaysAsItWas) {
  testsupport::TempDir dir;
  const std::string key = dir.path("device.key");
  ASSERT_TRUE(platform::writeFile(key, kSeedHex, 0600));
  const base::Result<DeviceKey> loaded = loadUnreadable(dir, key);
  ASSERT_FALSE(loaded) << "a new key in place of the unreadable one";
  EXPECT_NE(loaded.error().text().find(key), std::string::npos) << loaded.error().text();
  ASSERT_EQ(::chmod(key.c_str(), 0600), 0);
  EXPECT_EQ(platform::readFile(key).value_or(""), kSeedHex);
}

}  // namespace
}  // namespace tarnview::transport
