/*
 * Covers the three conversions with literal input, without reading the machine the tests run on.
 */
#include "collectors/host/host_facts_linux.h"

#include <gtest/gtest.h>

namespace tarnview::collectors {
namespace {

TEST(HostFactsLinux, ArchitectureNames) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x86_64", "amd64"}, {"aarch64", "arm64"}, {"i686", "386"},        {"i386", "386"},
      {"armv7l", "arm"},   {"armv6l", "arm"},    {"riscv64", "riscv64"}, {"ppc64le", "ppc64le"},
  };
  for (const auto& [machine, arch] : cases) EXPECT_EQ(goArch(machine), arch) << machine;
}

// The cases cover a full name winning over its parts, an empty full name falling back to them,
// double quotes inside single ones, backslash escapes, a text without a final newline, and empty
// text.
TEST(HostFactsLinux, DistributionName) {
  EXPECT_EQ(distributionName("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                             "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n"),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(distributionName("# comment\nNAME=Alpine\nVERSION_ID=3.19.1\nPRETTY_NAME=\"\"\n"),
            "Alpine 3.19.1");
  EXPECT_EQ(distributionName("PRETTY_NAME='Say \"hi\"'\n"), "Say \"hi\"");
  EXPECT_EQ(distributionName("PRETTY_NAME=\"A \\\"quoted\\\" \\\\name\"\n"), "A \"quoted\" \\name");
  EXPECT_EQ(distributionName("NAME=Linux"), "Linux");
  EXPECT_EQ(distributionName(""), "");
}

// In the first case the graphical session comes last and is known only by its host, yet it beats
// the earlier "tty1". The fourth case holds near misses: a host with a colon but no digit after
// it, and a serial line.
TEST(HostFactsLinux, ConsoleUserPrefersTheGraphicalSeat) {
  using platform::LoginRecord;
  EXPECT_EQ(
      consoleUserOf({{"ops", "pts/0", "10.0.0.9"}, {"root", "tty1", ""}, {"alice", "tty7", ":0"}}),
      "alice");
  EXPECT_EQ(consoleUserOf({{"bob", ":1", ""}, {"root", "tty1", ""}}), "bob");
  EXPECT_EQ(consoleUserOf({{"ops", "pts/0", "10.0.0.9"}, {"root", "tty1", ""}}), "root");
  EXPECT_EQ(consoleUserOf(
                {{"ops", "pts/0", "10.0.0.9"}, {"s", "pts/1", ":pts/0:S.0"}, {"t", "ttyS0", ""}}),
            "");
  EXPECT_EQ(consoleUserOf({}), "");
}

}  // namespace
}  // namespace tarnview::collectors
