/*
 * Builds the PowerShell script that lists the modules of given processes and parses its output,
 * one pid|path line for each module.
 */
#include "collectors/process/module_lines.h"

#include <set>
#include <utility>

#include "base/text/decimal.h"
#include "base/text/split.h"
#include "base/unicode/unicode.h"

namespace tarnview::collectors {

std::string moduleListScript(const std::vector<int64_t>& pids) {
  std::string script = "Get-Process -Id ";
  for (std::size_t i = 0; i < pids.size(); ++i) {
    if (i > 0) script += ",";
    script += std::to_string(pids[i]);
  }
  // A process that is gone or whose modules cannot be listed yields no lines, and the others still
  // do.
  script +=
      " -ErrorAction SilentlyContinue | ForEach-Object { $p=$_; try { $_.Modules | "
      "ForEach-Object { \"$($p.Id)|$($_.FileName)\" } } catch {} }";
  return script;
}

ModulePaths parseModuleLines(std::string_view output) {
  ModulePaths modules;
  // By process and path: "04|x.dll" names the same module of the same process as "4|x.dll".
  std::set<std::pair<int64_t, std::string_view>> used;
  for (std::string_view raw : base::splitAt(output, '\n')) {
    // Trimming also takes the carriage return of a CRLF line end, which would otherwise stay on
    // the path.
    const std::string_view line = base::unicode::trimSpace(raw);
    const std::size_t bar = line.find('|');
    // A line counts only with something on both sides of its first bar.
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == line.size()) continue;
    const std::optional<int64_t> pid = base::parseDecimal(line.substr(0, bar));
    const std::string_view path = line.substr(bar + 1);
    if (!pid || !used.insert({*pid, path}).second) continue;
    modules[*pid].emplace_back(path);
  }
  return modules;
}

}  // namespace tarnview::collectors
