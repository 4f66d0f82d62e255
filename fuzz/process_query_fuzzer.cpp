// The PowerShell JSON of the Win32_Process query, whole and cut short at the runner's allowance.
#include "collectors/process/process_rows.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::string_view text = fuzz::textOf(data, size);
  (void)collectors::processesFromQueryOutput(text);
  (void)collectors::processesFromCutQueryOutput(text);
  return 0;
}
