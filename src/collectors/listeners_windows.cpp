/*
 * Joins the output of two system tools into the listener list: tasklist gives the process names,
 * netstat the listening sockets, and assembleListeners puts them together.
 */
#include "collectors/command_runner.h"
#include "collectors/listeners.h"
#include "collectors/netstat_output.h"
#include "collectors/system_paths.h"
#include "collectors/tasklist_csv.h"

namespace tarnview::collectors {

std::vector<Listener> CollectListeners() {
  // One allowance for all three tools.
  const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  ProcessNames names;
  const CommandResult tasklist = run(deadline, system32("tasklist.exe"), {"/FO", "CSV", "/NH"});
  // Without tasklist the names stay empty, but the sockets are still collected.
  if (!tasklist.error) names = parseTasklistNames(tasklist.output);

  std::vector<ListeningSocket> sockets;
  for (const char* protocol : {"TCP", "TCPv6"}) {
    const CommandResult netstat = run(deadline, system32("netstat.exe"), {"-ano", "-p", protocol});
    // A failed run loses only its own protocol's sockets.
    if (netstat.error) continue;
    std::vector<ListeningSocket> found = parseNetstatListening(netstat.output);
    sockets.insert(sockets.end(), found.begin(), found.end());
  }
  return assembleListeners(sockets, names);
}

}  // namespace tarnview::collectors
