/*
 * Feeds literal /proc texts to the parsers and checks the values they return, including truncated
 * input and names that the kernel has cut.
 */
#include "collectors/process/proc_files_linux.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;

namespace tarnview::collectors {
namespace {

TEST(ProcStat, NameEndsAtTheLastParenthesis) {
  const auto stat = parseProcStat("4242 (my (odd) name) S 17 4242 4242 0 -1 4194560 ...\n");
  ASSERT_TRUE(stat);
  EXPECT_EQ(stat->comm, "my (odd) name");
  EXPECT_EQ(stat->ppid, 17);

  const auto kernelThread = parseProcStat("2 (kthreadd) S 0 0 0 0");
  ASSERT_TRUE(kernelThread);
  EXPECT_EQ(kernelThread->comm, "kthreadd");
  EXPECT_EQ(kernelThread->ppid, 0);
}

TEST(ProcStat, TruncatedOrEmptyTextIsRejected) {
  // In order: no parentheses, no closing one, no opening one, nothing after the state, and a
  // parent id that is not a number.
  for (std::string_view text : {""sv, "12 (x"sv, "12 x) S 1"sv, "12 (x) S"sv, "12 (x) S x"sv}) {
    EXPECT_FALSE(parseProcStat(text)) << text;
  }
}

TEST(ProcStatus, EffectiveUidIsTheSecondField) {
  // A real id of 1000 beside an effective id of 0 shows that the second field is the one taken.
  EXPECT_EQ(effectiveUid("Name:\tsudo\nUmask:\t0022\nUid:\t1000\t0\t0\t0\nGid:\t5\t5\t5\t5\n"), 0u);
  EXPECT_EQ(effectiveUid("Uid:\t1000\t1001\t1000\t1000\n"), 1001u);
  EXPECT_FALSE(effectiveUid("Name:\tx\nGid:\t1\t1\t1\t1\n"));
  // One id only, so there is no second field to read.
  EXPECT_FALSE(effectiveUid("Uid:\t1000\n"));
  // "Uid:" occurs here inside a longer label, not at the start of a line.
  EXPECT_FALSE(effectiveUid("PPUid:\t1\t2\n"));
}

TEST(ProcCmdline, ArgumentsJoinedBySpacesAndTrimmed) {
  // The literal is split because "\00" would be read as one octal escape, losing the digit 0. The
  // sv suffix keeps the NUL bytes in the length.
  EXPECT_EQ(commandLineText("llama-server\0--port\0"
                            "0\0"sv),
            "llama-server --port 0");
  EXPECT_EQ(commandLineText(""), "");
  EXPECT_EQ(commandLineText("\0\0"sv), "");
}

TEST(ProcExe, DeletedMarkIsDropped) {
  EXPECT_EQ(executablePathOf("/opt/llama/llama-server (deleted)"), "/opt/llama/llama-server");
  EXPECT_EQ(executablePathOf("/usr/bin/sleep"), "/usr/bin/sleep");
}

TEST(ProcName, ExecutableNameElseKernelNameCompletedFromFirstArgument) {
  struct Case {
    std::string_view exe, comm, cmdline, expected;
  };
  // A known executable beats the kernel's name. Without one, "kworker/0:1" stays whole, slash
  // included; a 15-byte name is completed only by an argument that continues it; "short" is under
  // 15 bytes, so "shorter" does not replace it.
  const Case cases[] = {
      {"/opt/llama/llama-server", "llama-server", "", "llama-server"},
      {"/usr/bin/python3.11", "python3", "python3\0app.py\0"sv, "python3.11"},
      {"", "kworker/0:1", "", "kworker/0:1"},
      {"", "text-generation", "/srv/text-generation-webui\0--listen\0"sv, "text-generation-webui"},
      {"", "text-generation", "/srv/other\0"sv, "text-generation"},
      {"", "short", "/bin/shorter\0"sv, "short"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linuxProcessName(c.exe, c.comm, c.cmdline), c.expected) << c.comm;
  }
}

}  // namespace
}  // namespace tarnview::collectors
