/*
 * Collects listening sockets on Windows from the system's TCP tables and names them from a process
 * snapshot. CollectListeners gives fromInterfacesOrTools this way and the tool-based one.
 * Unreadable tables make listenersFromInterfaces fail, while a failed snapshot only leaves the
 * names empty.
 */
#include "collectors/executable_name.h"
#include "collectors/interfaces_or_tools.h"
#include "collectors/network/listener_tools_windows.h"
#include "collectors/network/listeners.h"
#include "collectors/network/tcp_listener_table_windows.h"
#include "collectors/process/process_snapshot_windows.h"

namespace tarnview::collectors {
namespace {

// Image names without ".exe", as tasklist gives them; none when the snapshot fails.
ProcessNames imageNames() {
  ProcessNames names;
  if (base::Result<std::vector<SnapshotProcess>> snapshot = processSnapshot()) {
    for (const SnapshotProcess& process : *snapshot) {
      names[process.pid] = std::string(withoutExeEndings(process.imageName));
    }
  }
  return names;
}

// Takes the snapshot after the tables, so a process that ended in between leaves its sockets
// unnamed.
base::Result<std::vector<Listener>> listenersFromInterfaces() {
  base::Result<std::vector<ListeningSocket>> sockets = listeningSocketsFromTables();
  if (!sockets) return base::fail(sockets.error());
  return assembleListeners(*sockets, imageNames());
}

}  // namespace

std::vector<Listener> CollectListeners() {
  return fromInterfacesOrTools<std::vector<Listener>>("port", listenersFromInterfaces,
                                                      listenersFromTools);
}

}  // namespace tarnview::collectors
