// The PowerShell JSON of the Windows host query.
#include "collectors/host/platform_facts.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  (void)collectors::platformFactsFromQueryOutput(fuzz::textOf(data, size));
  return 0;
}
