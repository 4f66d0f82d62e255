#include "collectors/network/listeners.h"
#include "collectors/network/netstat_output.h"
#include "collectors/network/tasklist_csv.h"
#include "platform/files/system32.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {

std::vector<Listener> CollectListeners() {
  // One allowance for all three tools.
  const platform::Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  ProcessNames names;
  const platform::CommandResult tasklist =
      platform::run(deadline, platform::system32("tasklist.exe"), {"/FO", "CSV", "/NH"});
  if (!tasklist.error) names = parseTasklistNames(tasklist.output);

  std::vector<ListeningSocket> sockets;
  for (const char* protocol : {"TCP", "TCPv6"}) {
    const platform::CommandResult netstat =
        platform::run(deadline, platform::system32("netstat.exe"), {"-ano", "-p", protocol});
    if (netstat.error) continue;
    std::vector<ListeningSocket> found = parseNetstatListening(netstat.output);
    sockets.insert(sockets.end(), found.begin(), found.end());
  }
  return assembleListeners(sockets, names);
}

}  // namespace tarnview::collectors
