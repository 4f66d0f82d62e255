/*
 * Runs the collector on the real machine and compares its record with what the kernel shows under
 * /proc, since the right values differ from host to host.
 */
#include <gtest/gtest.h>

#include "base/unicode/unicode.h"
#include "collectors/host/sys_info_collector.h"
#include "platform/files/whole_file.h"

namespace tarnview::collectors {
namespace {

std::string procText(const std::string& path) {
  auto text = platform::readFile(path);
  return text ? std::string(base::unicode::trimSpace(*text)) : std::string();
}

TEST(CollectSysInfoLinux, FactsOfTheRunningSystem) {
  const SysInfo info = CollectSysInfo();
  EXPECT_EQ(info.OS, "linux");
  EXPECT_EQ(info.Hostname, procText("/proc/sys/kernel/hostname"));
  const std::string kernel = procText("/proc/sys/kernel/osrelease");
  ASSERT_FALSE(kernel.empty());
  // Only the ending is fixed, because the distribution's name comes before the kernel release.
  EXPECT_TRUE(info.OSVersion.ends_with(kernel)) << info.OSVersion;
  EXPECT_FALSE(info.Arch.empty());
  // The kernel's own spelling must have been translated, to "amd64" for instance.
  EXPECT_NE(info.Arch, "x86_64");
  EXPECT_LE(info.IPs.size(), 8u);
  for (const std::string& ip : info.IPs) {
    EXPECT_FALSE(ip.starts_with("127.") || ip == "::1" || ip.starts_with("fe80:")) << ip;
  }
}

}  // namespace
}  // namespace tarnview::collectors
