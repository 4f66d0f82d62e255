// A desktop entry file of an installed application.
#include "collectors/software/desktop_entry.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  if (std::optional<collectors::DesktopApp> app =
          collectors::parseDesktopEntry(fuzz::textOf(data, size))) {
    fuzz::expect(!app->name.empty(), "an application has a name");
  }
  return 0;
}
