#include "collectors/process/process_rows.h"

#include "base/json/json_cut_array.h"
#include "base/json/json_reader.h"
#include "base/unicode/unicode.h"
#include "collectors/executable_name.h"
#include "platform/files/path.h"

namespace tarnview::collectors {
namespace {

struct Row {
  int64_t ProcessId = 0;
  int64_t ParentProcessId = 0;
  std::string Name;
  std::string ExecutablePath;
  std::string CommandLine;
};

void bindRow(base::json::Fields& f, Row& row) {
  f.field("ProcessId", row.ProcessId);
  f.field("ParentProcessId", row.ParentProcessId);
  f.field("Name", row.Name);
  f.field("ExecutablePath", row.ExecutablePath);
  f.field("CommandLine", row.CommandLine);
}

Process processOf(const Row& row) {
  return Process{row.ProcessId,
                 row.ParentProcessId,
                 "",
                 row.ExecutablePath,
                 shortProcessName(row.ExecutablePath, row.Name),
                 std::string(base::unicode::trimSpace(row.CommandLine))};
}

}  // namespace

std::string shortProcessName(std::string_view executablePath, std::string_view name) {
  const std::string_view fileName =
      executablePath.empty()
          ? name
          : platform::lastPathElement(platform::PathStyle::Windows, executablePath);
  return std::string(withoutExeEndings(fileName));
}

std::vector<Process> processesFromQueryOutput(std::string_view output) {
  std::vector<Row> rows;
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

std::vector<Process> processesFromCutQueryOutput(std::string_view output) {
  const std::optional<std::string> wholeRows = base::json::closeCutArray(output);
  if (!wholeRows) return {};
  return processesFromQueryOutput(*wholeRows);
}

}  // namespace tarnview::collectors
