// A Windows process's command line, from its parameters block in memory the process controls:
// the input is the memory from the process environment block on.
#include "base/unicode/utf8.h"
#include "collectors/process/process_parameters.h"
#include "fuzz_expect.h"
#include "testsupport/fake_remote_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  constexpr std::uint64_t kPeb = 0x7FF600000000;
  testsupport::FakeRemoteMemory memory(kPeb, std::string(fuzz::textOf(data, size)));
  const std::string commandLine = collectors::commandLineFromParameters(memory.reader(), kPeb);
  fuzz::expect(base::utf8::valid(commandLine), "the command line is UTF-8");
  // The pointer to the block, the block's UNICODE_STRING, then the text once.
  fuzz::expect(memory.reads <= 3, "three reads at most");
  fuzz::expect(memory.largestRead <= 0xFFFE && (memory.reads < 3 || memory.lastRead % 2 == 0),
               "the text is read in whole code units, at most 32,767 of them");
  // A code unit gives at most 3 bytes of UTF-8 (a pair of them 4).
  fuzz::expect(commandLine.size() <= 3 * (memory.lastRead / 2), "the text is no longer than read");
  return 0;
}
