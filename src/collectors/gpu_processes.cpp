/*
 * Lists the processes that use the GPU by running nvidia-smi and reading its comma-separated rows.
 * The first tool path that exists is run under a deadline, its output is split into lines, and
 * each line becomes one record or is dropped. A missing tool, a failed run and an idle GPU all
 * give the same empty list.
 */
#include "collectors/gpu_processes.h"

#include <optional>

#include "base/decimal.h"
#include "base/lines.h"
#include "base/unicode.h"
#include "collectors/command_runner.h"
#include "collectors/tool_paths.h"

namespace tarnview::collectors {
namespace {

constexpr std::chrono::seconds kNvidiaSmiDeadline{15};

// The fields are views into `line`, separated there by single commas; parseComputeApp relies on
// that to join neighbours again. A line without a comma gives one field, even when it is empty.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// The last element of a Windows or Unix path.
std::string_view lastPathElement(std::string_view path) {
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.remove_suffix(1);
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Only the lower-case ending is the one Windows tools print for executables.
std::string processName(std::string_view path) {
  // Trimming comes first, since the space around a field would otherwise hide a trailing separator
  // or the ending.
  std::string_view name = lastPathElement(base::unicode::trimSpace(path));
  if (name.ends_with(".exe")) name.remove_suffix(4);
  return std::string(name);
}

// The number of fields is not fixed, so the process id is taken from the front and the memory from
// the back. A line whose outer fields are not both numbers gives nothing.
std::optional<GPUProc> parseComputeApp(std::string_view line) {
  const std::vector<std::string_view> fields = splitFields(line);
  if (fields.size() < 3) return std::nullopt;
  const auto pid = base::parseDecimal(base::unicode::trimSpace(fields.front()));
  const auto usedMB = base::parseDecimal(base::unicode::trimSpace(fields.back()));
  if (!pid || !usedMB) return std::nullopt;
  // A path may hold commas: everything between the first and last field is the name.
  const char* nameStart = fields[1].data();
  // The name runs from the start of the second field to the end of the last but one, commas
  // included. In "12, C:\x\a,b.exe, 300" that is " C:\x\a,b.exe", which processName turns into
  // "a,b". With exactly three fields both ends belong to the same field.
  const char* nameEnd = fields[fields.size() - 2].data() + fields[fields.size() - 2].size();
  return GPUProc{*pid, processName({nameStart, nameEnd}), *usedMB};
}

}  // namespace

std::vector<GPUProc> parseComputeApps(std::string_view csv) {
  std::vector<GPUProc> apps;
  for (std::string_view line : base::splitLines(csv)) {
    if (std::optional<GPUProc> app = parseComputeApp(line)) apps.push_back(std::move(*app));
  }
  return apps;
}

std::vector<GPUProc> computeAppsFrom(const std::string& nvidiaSmi) {
  // The options fix the layout the parser expects: three columns in this order, no heading row,
  // and memory as a bare number without its unit.
  const CommandResult result =
      run(std::chrono::steady_clock::now() + kNvidiaSmiDeadline, nvidiaSmi,
          {"--query-compute-apps=pid,process_name,used_memory", "--format=csv,noheader,nounits"});
  if (result.error || result.output.empty()) return {};
  return parseComputeApps(result.output);
}

std::vector<GPUProc> NvidiaComputeApps() {
  const std::optional<std::string> tool = firstExisting(nvidiaSmiPaths());
  if (!tool) return {};
  return computeAppsFrom(*tool);
}

}  // namespace tarnview::collectors
