#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collectors/process/process.h"

namespace tarnview::collectors {

// What the system tells of one process, before it becomes a record.
struct ProcessRow {
  int64_t ProcessId = 0;
  int64_t ParentProcessId = 0;
  std::string Name;            // the image name, "ollama.exe"
  std::string ExecutablePath;  // empty when withheld
  std::string CommandLine;     // empty when withheld
};

// The record of a row: the short name, the path unchanged, the command line trimmed.
Process processFromRow(const ProcessRow& row);

// The processes in the JSON that the Win32_Process query prints: an array of rows, or one
// row alone when there is a single process. Anything else gives an empty list.
std::vector<Process> processesFromQueryOutput(std::string_view output);

// The processes in the whole rows of a query output that was cut short at the runner's
// allowance; the row that was cut and anything after it are lost.
std::vector<Process> processesFromCutQueryOutput(std::string_view output);

// The short name of a process: the executable path's last element, or the reported name when
// the path is withheld, without a trailing ".exe" and then without a trailing ".EXE".
std::string shortProcessName(std::string_view executablePath, std::string_view name);

}  // namespace tarnview::collectors
