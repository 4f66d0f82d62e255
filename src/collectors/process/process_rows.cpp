/*
 * Turns the JSON rows of the process query into Process records. Whole and cut output both end in
 * processesFromQueryOutput, which decodes rows through bindRow and converts them in the order
 * printed; cut output first has its whole rows closed into a valid array.
 */
#include "collectors/process/process_rows.h"

#include "base/json/json_cut_array.h"
#include "base/json/json_reader.h"
#include "base/unicode/unicode.h"
#include "collectors/executable_name.h"
#include "platform/files/path.h"

namespace tarnview::collectors {
namespace {

void bindRow(base::json::Fields& f, ProcessRow& row) {
  f.field("ProcessId", row.ProcessId);
  f.field("ParentProcessId", row.ParentProcessId);
  f.field("Name", row.Name);
  f.field("ExecutablePath", row.ExecutablePath);
  f.field("CommandLine", row.CommandLine);
}

}  // namespace

Process processFromRow(const ProcessRow& row) {
  return Process{row.ProcessId,
                 row.ParentProcessId,
                 "",
                 row.ExecutablePath,
                 shortProcessName(row.ExecutablePath, row.Name),
                 std::string(base::unicode::trimSpace(row.CommandLine))};
}

std::string shortProcessName(std::string_view executablePath, std::string_view name) {
  const std::string_view fileName =
      executablePath.empty()
          ? name
          : platform::lastPathElement(platform::PathStyle::Windows, executablePath);
  return std::string(withoutExeEndings(fileName));
}

std::vector<Process> processesFromQueryOutput(std::string_view output) {
  std::vector<ProcessRow> rows;
  // The array form is tried first; a single process is printed as a bare object, which only the
  // second decoding accepts. When neither succeeds, rows stays empty and so does the result.
  if (auto list = base::json::decodeRecords<ProcessRow>(output, bindRow)) {
    rows = std::move(*list);
  } else if (auto single = base::json::decode<ProcessRow>(output, bindRow)) {
    rows.push_back(std::move(*single));
  }
  std::vector<Process> processes;
  processes.reserve(rows.size());
  for (const ProcessRow& row : rows) processes.push_back(processFromRow(row));
  return processes;
}

std::vector<Process> processesFromCutQueryOutput(std::string_view output) {
  const std::optional<std::string> wholeRows = base::json::closeCutArray(output);
  // Without an array to close, as with a lone object cut short, no row is known to be whole.
  if (!wholeRows) return {};
  return processesFromQueryOutput(*wholeRows);
}

}  // namespace tarnview::collectors
