#include "collectors/process/memory_read_guard.h"

#include <gtest/gtest.h>

#include <optional>

#include "testsupport/scoped_env.h"

namespace tarnview::collectors {
namespace {

TEST(MemoryReadGuard, CriticalSystemImagesAreThoseInTheSystemDirectory) {
  const testsupport::ScopedEnv root("SystemRoot", "C:\\WINDOWS");
  const struct {
    const char* path;
    bool critical;
  } cases[] = {
      {"C:\\WINDOWS\\system32\\lsass.exe", true},
      {"c:\\windows\\SYSTEM32\\LSASS.EXE", true},
      {"C:\\Windows\\System32\\csrss.exe", true},
      {"C:\\Windows\\System32\\wininit.exe", true},
      {"C:\\Windows\\System32\\smss.exe", true},
      {"C:\\Windows\\System32\\services.exe", true},
      // The same names elsewhere, and other programs of the system directory, are read.
      {"C:\\Users\\a\\lsass.exe", false},
      {"C:\\Windows\\SysWOW64\\lsass.exe", false},
      {"C:\\Windows\\System32\\sub\\lsass.exe", false},
      {"C:\\Windows\\System32\\lsass.exe.bak", false},
      {"C:\\Windows\\System32\\svchost.exe", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCriticalSystemImage(c.path), c.critical) << c.path;

  const testsupport::ScopedEnv other("SystemRoot", "D:\\WinNT");
  EXPECT_TRUE(isCriticalSystemImage("D:\\WinNT\\System32\\lsass.exe"));
  EXPECT_FALSE(isCriticalSystemImage("C:\\Windows\\System32\\lsass.exe"));
}

TEST(MemoryReadGuard, OnlyAnUnprotectedLevelOrAnUnknownQueryAllowsReading) {
  const struct {
    std::uint32_t status;
    std::uint8_t protection;
    bool allowed;
  } cases[] = {
      {0, 0x00, true},
      // The audit bit and a signer without a type are no protection.
      {0, 0x08, true},
      {0, 0x60, true},
      {0, 0x01, false},  // light (lsass as a protected process light: 0x41)
      {0, 0x41, false},
      {0, 0x72, false},           // full (the system process)
      {0xC0000003, 0xAA, true},   // the query is unknown to the system (Wine)
      {0xC0000002, 0xAA, true},   // not implemented
      {0xC0000022, 0x00, false},  // access denied
      {0xC0000008, 0x00, false},  // invalid handle
      {0xC0000004, 0x00, false},  // a length mismatch
  };
  for (const auto& c : cases) {
    EXPECT_EQ(protectionAllowsReading(c.status, c.protection), c.allowed)
        << std::hex << c.status << " " << int{c.protection};
  }
}

}  // namespace
}  // namespace tarnview::collectors
