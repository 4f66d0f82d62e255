/*
 * Turns the JSON printed by the Windows process query into Process records.
 * processesFromQueryOutput decodes the text into rows through bindRow, then processOf maps each
 * row, shortening the name and trimming the command line. Output that decodes neither as a list
 * nor as one record gives an empty list, not an error.
 */
#include "collectors/process_rows.h"

#include "base/json_reader.h"
#include "base/unicode.h"

namespace tarnview::collectors {
namespace {

struct Row {
  int64_t ProcessId = 0;
  int64_t ParentProcessId = 0;
  std::string Name;
  std::string ExecutablePath;
  std::string CommandLine;
};

// The keys must match the property names that the PowerShell query selects.
void bindRow(base::json::Fields& f, Row& row) {
  f.field("ProcessId", row.ProcessId);
  f.field("ParentProcessId", row.ParentProcessId);
  f.field("Name", row.Name);
  f.field("ExecutablePath", row.ExecutablePath);
  f.field("CommandLine", row.CommandLine);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The last element of a Windows path, ignoring a drive and trailing separators.
std::string_view lastPathElement(std::string_view path) {
  while (!path.empty() && isSeparator(path.back())) path.remove_suffix(1);
  // With trailing separators already gone, "C:\" has become "C:" and ends up empty here, while
  // "C:tool.exe" becomes "tool.exe".
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

void removeSuffix(std::string_view& text, std::string_view suffix) {
  if (text.size() >= suffix.size() && text.ends_with(suffix)) text.remove_suffix(suffix.size());
}

Process processOf(const Row& row) {
  // The third field, the user, stays empty because the query does not ask for it.
  return Process{row.ProcessId,
                 row.ParentProcessId,
                 "",
                 row.ExecutablePath,
                 shortProcessName(row.ExecutablePath, row.Name),
                 std::string(base::unicode::trimSpace(row.CommandLine))};
}

}  // namespace

std::string shortProcessName(std::string_view executablePath, std::string_view name) {
  // The path wins over the listed name: "C:\Ollama\ollama.exe" gives "ollama", while "System",
  // which comes without a path, stays "System".
  std::string_view shortName = executablePath.empty() ? name : lastPathElement(executablePath);
  removeSuffix(shortName, ".exe");
  removeSuffix(shortName, ".EXE");
  return std::string(shortName);
}

std::vector<Process> processesFromQueryOutput(std::string_view output) {
  std::vector<Row> rows;
  // ConvertTo-Json writes a bare object instead of an array when the pipeline hands it a single
  // process, hence the second attempt.
  if (auto list = base::json::decodeRecords<Row>(output, bindRow)) {
    rows = std::move(*list);
  } else if (auto single = base::json::decode<Row>(output, bindRow)) {
    rows.push_back(std::move(*single));
  }
  std::vector<Process> processes;
  processes.reserve(rows.size());
  for (const Row& row : rows) processes.push_back(processOf(row));
  return processes;
}

}  // namespace tarnview::collectors
