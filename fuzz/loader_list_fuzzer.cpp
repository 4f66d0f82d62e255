// A Windows process's loader list, from memory the process controls: the first byte picks the
// layout (odd: 32-bit), the rest is the memory from the process environment block on.
#include <set>

#include "base/unicode/utf8.h"
#include "collectors/process/loader_list.h"
#include "fuzz_expect.h"
#include "testsupport/fake_remote_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  using namespace tarnview::collectors;
  if (size == 0) return 0;
  const PointerWidth width = (data[0] & 1) != 0 ? PointerWidth::Bits32 : PointerWidth::Bits64;
  const std::uint64_t base = width == PointerWidth::Bits64 ? 0x7FF600000000 : 0x00400000;
  testsupport::FakeRemoteMemory memory(base, std::string(fuzz::textOf(data + 1, size - 1)));
  constexpr std::size_t kModules = 64;
  constexpr std::size_t kPathBytes = 4096;
  LookSchedule schedule(std::chrono::hours(1), 1);
  LoaderListWalk walk(kModules, kPathBytes, schedule, schedule.end());
  const bool reached = walk.walk(memory.reader(), base, width);
  fuzz::expect(reached || walk.paths().empty(), "a list not reached adds nothing");
  // The block's two pointers, then at most one read of each entry and one of its name.
  fuzz::expect(memory.reads <= 2 + 2 * kModules, "the walk ends within its bound of entries");
  std::set<std::string> seen;
  std::size_t bytes = 0;
  for (const std::string& path : walk.paths()) {
    fuzz::expect(!path.empty() && base::utf8::valid(path), "a path is UTF-8 text");
    fuzz::expect(seen.insert(path).second, "a module is listed once");
    bytes += path.size();
  }
  fuzz::expect(walk.paths().size() <= kModules && bytes <= kPathBytes, "the bounds hold");
  return 0;
}
