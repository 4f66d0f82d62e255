// /proc/<pid>/status, and the cmdline and exe link texts read beside it.
#include "collectors/process/proc_files_linux.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view text = fuzz::textOf(data, size);
  (void)collectors::effectiveUid(text);
  (void)collectors::commandLineText(text);
  (void)collectors::executablePathOf(text);
  return 0;
}
