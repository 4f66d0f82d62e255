// A rule pack from the cache or a download.
#include "fuzz_expect.h"
#include "rules/pack_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  base::Result<rules::Pack> pack = rules::parse(fuzz::textOf(data, size));
  // Refusing the input is a valid outcome; the promises bind only a pack that parse accepts.
  if (pack) {
    // Both a version and at least one rule are required.
    fuzz::expect(!pack->Version.empty() && !pack->Rules.empty(), "an accepted pack is not empty");
    fuzz::expect(pack->Rules.size() <= rules::kMaxRules, "an accepted pack keeps the rule limit");
  }
  return 0;
}
