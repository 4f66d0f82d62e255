/*
 * Lists listening TCP sockets by running tasklist for process names and netstat once per IP
 * version, then joins the two by process id in assembleListeners. A failed tasklist costs only the
 * names and one failed netstat only its own sockets.
 */
#include "collectors/network/listener_tools_windows.h"

#include <optional>

#include "collectors/network/netstat_output.h"
#include "collectors/network/tasklist_csv.h"
#include "platform/files/system32.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {

base::Result<std::vector<Listener>> listenersFromTools() {
  // One allowance for all three tools.
  const platform::Deadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  ProcessNames names;
  const platform::CommandResult tasklist =
      platform::run(deadline, platform::system32("tasklist.exe"), {"/FO", "CSV", "/NH"});
  if (!tasklist.error) names = parseTasklistNames(tasklist.output);

  std::vector<ListeningSocket> sockets;
  std::optional<base::Error> netstatError;
  bool anyNetstat = false;
  for (const char* protocol : {"TCP", "TCPv6"}) {
    const platform::CommandResult netstat =
        platform::run(deadline, platform::system32("netstat.exe"), {"-ano", "-p", protocol});
    if (netstat.error) {
      // A later failure replaces an earlier one, so when both runs fail the TCPv6 error is
      // returned.
      netstatError = base::Error::wrap("netstat", *netstat.error);
      continue;
    }
    anyNetstat = true;
    std::vector<ListeningSocket> found = parseNetstatListening(netstat.output);
    sockets.insert(sockets.end(), found.begin(), found.end());
  }
  // With no successful run, each pass has set netstatError, so it holds a value here.
  if (!anyNetstat) return base::fail(*netstatError);
  return assembleListeners(sockets, names);
}

}  // namespace tarnview::collectors
