#include <vector>

#include "collectors/interfaces_or_tools.h"
#include "collectors/process/command_line_bound.h"
#include "collectors/process/process_details_windows.h"
#include "collectors/process/process_query_windows.h"
#include "collectors/process/process_rows.h"
#include "collectors/process/process_snapshot_windows.h"
#include "collectors/process/processes.h"

namespace tarnview::collectors {
namespace {

// A process that ends between the snapshot and the questions keeps its record, with the fields
// it could no longer give left empty: they would be another process's once its id is reused.
base::Result<std::vector<Process>> processesFromInterfaces() {
  base::Result<std::vector<SnapshotProcess>> snapshot = processSnapshot();
  if (!snapshot) return base::fail(snapshot.error());
  std::vector<Process> processes;
  processes.reserve(snapshot->size());
  for (const SnapshotProcess& entry : *snapshot) {
    ProcessRow row{entry.pid, entry.parentPid, entry.imageName, "", ""};
    if (const platform::UniqueHandle held = holdListedProcess(entry); held.valid()) {
      row.ExecutablePath = processImagePath(entry.pid);
      row.CommandLine = processCommandLine(entry.pid);
    }
    processes.push_back(processFromRow(row));
  }
  return processes;
}

}  // namespace

std::vector<Process> CollectProcesses() {
  std::vector<Process> processes = fromInterfacesOrTools<std::vector<Process>>(
      "process", processesFromInterfaces, processesFromQuery);
  boundCommandLines(processes);
  return processes;
}

}  // namespace tarnview::collectors
