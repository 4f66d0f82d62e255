// /proc/<pid>/maps: each mapped file once.
#include <algorithm>

#include "collectors/process/proc_maps.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  const std::vector<std::string> paths = collectors::mappedFilePaths(fuzz::textOf(data, size));
  for (auto path = paths.begin(); path != paths.end(); ++path) {
    // Names in brackets, such as [heap] or [stack], are the kernel's labels for regions without a
    // file, and anonymous mappings have no name at all.
    fuzz::expect(!path->empty() && !path->starts_with('['), "only file-backed mappings count");
    // Only earlier entries are searched, so any hit before this position is a repeat.
    fuzz::expect(std::find(paths.begin(), path, *path) == path, "a mapped file is listed once");
  }
  return 0;
}
