// /proc/<pid>/stat and the short name made from its command name.
#include "collectors/process/proc_files_linux.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view text = fuzz::textOf(data, size);
  if (std::optional<collectors::ProcStat> stat = collectors::parseProcStat(text)) {
    // The kernel puts the command name in parentheses, and the name may itself hold spaces and
    // parentheses; whatever is taken must still be one unbroken piece of the input.
    fuzz::expect(text.find(stat->comm) != std::string_view::npos, "the name is part of the line");
    (void)collectors::linuxProcessName("", stat->comm, text);
  }
  return 0;
}
