/*
 * Lists the processes that use NVIDIA GPUs by running the vendor's command-line tool and reading
 * its CSV output. The work passes through three steps: find the tool, run it under a deadline,
 * parse its lines. A missing tool, a failed run or empty output gives an empty list, while an
 * unreadable line loses only itself.
 */
#include "collectors/process/gpu_processes.h"

#include <optional>

#include "base/text/decimal.h"
#include "base/text/split.h"
#include "base/unicode/unicode.h"
#include "collectors/executable_name.h"
#include "collectors/software/tool_paths.h"
#include "platform/files/path.h"
#include "platform/processes/command_runner.h"

namespace tarnview::collectors {
namespace {

constexpr std::chrono::seconds kNvidiaSmiDeadline{15};

// The tool prints paths of either syntax; only its lower-case ending is taken off.
std::string processName(std::string_view path) {
  return std::string(withoutLowerCaseExeEnding(
      platform::lastPathElement(platform::PathStyle::Windows, base::unicode::trimSpace(path))));
}

std::optional<GPUProc> parseComputeApp(std::string_view line) {
  const std::vector<std::string_view> fields = base::splitAt(line, ',');
  // Three fields are the least that leave a name between the id and the memory.
  if (fields.size() < 3) return std::nullopt;
  const auto pid = base::parseDecimal(base::unicode::trimSpace(fields.front()));
  const auto usedMB = base::parseDecimal(base::unicode::trimSpace(fields.back()));
  // A memory value such as "[N/A]" is no number, so its process is left out rather than listed
  // with 0.
  if (!pid || !usedMB) return std::nullopt;
  // A path may hold commas: everything between the first and last field is the name.
  const char* nameStart = fields[1].data();
  // The fields are views into the same line, so running from the second field's start to the last
  // but one's end brings the commas back: "77, C:\a,b\x.exe, 100" splits into four fields, and the
  // name spans the middle two.
  const char* nameEnd = fields[fields.size() - 2].data() + fields[fields.size() - 2].size();
  return GPUProc{*pid, processName({nameStart, nameEnd}), *usedMB};
}

}  // namespace

std::vector<GPUProc> parseComputeApps(std::string_view csv) {
  std::vector<GPUProc> apps;
  for (std::string_view line : base::splitAt(csv, '\n')) {
    if (std::optional<GPUProc> app = parseComputeApp(line)) apps.push_back(std::move(*app));
  }
  return apps;
}

std::vector<GPUProc> computeAppsFrom(const std::string& nvidiaSmi) {
  const platform::CommandResult result = platform::run(
      std::chrono::steady_clock::now() + kNvidiaSmiDeadline, nvidiaSmi,
      {"--query-compute-apps=pid,process_name,used_memory", "--format=csv,noheader,nounits"});
  // Output printed before a failure is discarded too, so a partial list is never returned.
  if (result.error || result.output.empty()) return {};
  return parseComputeApps(result.output);
}

std::vector<GPUProc> NvidiaComputeApps() {
  const std::optional<std::string> tool = firstExisting(nvidiaSmiPaths());
  if (!tool) return {};
  return computeAppsFrom(*tool);
}

}  // namespace tarnview::collectors
