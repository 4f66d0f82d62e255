// Runs one of the writers that the crash tests kill (src/testsupport/crash_writer.h):
//   crash_writer SCENARIO STATE_DIR POLICY SERVER_URL [STEPS]
// It writes until it is killed, or until it has done STEPS steps. Exits 2 on a usage error.
#include "testsupport/crash_writer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/processes/process_entry.h"

int main(int argc, char** argv) {
  using tarnview::testsupport::crash::runWriter;
  using tarnview::testsupport::crash::writerSetupOf;
  std::vector<std::string> args = tarnview::platform::commandArguments(argc, argv);
  std::optional<long> steps;
  if (args.size() == 5) {
    steps = std::stol(args.back());
    args.pop_back();
  }
  const auto setup = writerSetupOf(args);
  if (!setup) {
    std::fputs("usage: crash_writer rules|config|enrolment STATE_DIR POLICY SERVER_URL [STEPS]\n",
               stderr);
    return 2;
  }
  return runWriter(*setup, steps);
}
