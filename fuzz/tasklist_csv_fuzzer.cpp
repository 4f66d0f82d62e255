// The CSV of "tasklist /FO CSV /NH".
#include "collectors/network/tasklist_csv.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  (void)collectors::parseTasklistNames(fuzz::textOf(data, size));
  return 0;
}
