// The "<pid>|<module file name>" lines of the PowerShell module listing.
#include <algorithm>

#include "collectors/process/module_lines.h"
#include "fuzz_expect.h"

// Pids without any path need no check of their own, as the inner loop then simply does not run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  for (const auto& [pid, paths] : collectors::parseModuleLines(fuzz::textOf(data, size))) {
    for (auto path = paths.begin(); path != paths.end(); ++path) {
      fuzz::expect(!path->empty(), "a module path is never empty");
      // The search covers just the entries before this one and returns its end, this very
      // position, when none is equal; an earlier duplicate would stop it sooner.
      fuzz::expect(std::find(paths.begin(), path, *path) == path, "a module is listed once");
    }
  }
  return 0;
}
