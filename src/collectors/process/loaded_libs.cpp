#include "collectors/process/loaded_libs.h"

#include <algorithm>
#include <map>

#include "base/unicode.h"

namespace tarnview::collectors {
namespace {

bool isNameSeparator(char c) { return c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9'); }

bool hasAnyPrefix(std::string_view name, const std::vector<std::string>& prefixes) {
  if (prefixes.empty()) return true;
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [name](const std::string& prefix) { return nameHasPrefix(name, prefix); });
}

}  // namespace

bool nameHasPrefix(std::string_view name, std::string_view prefix) {
  const std::string lowerName = base::unicode::toLower(name);
  const std::string lowerPrefix = base::unicode::toLower(prefix);
  if (lowerName == lowerPrefix) return true;
  if (!lowerName.starts_with(lowerPrefix)) return false;
  return isNameSeparator(lowerName[lowerPrefix.size()]);
}

std::vector<LoadedLib> LoadedLibs(const std::vector<Process>& processes,
                                  const std::vector<std::string>& prefixes,
                                  std::size_t maxProcesses, const ModuleLister& lister) {
  std::vector<int64_t> pids;
  std::map<int64_t, std::string> names;
  for (const Process& process : processes) {
    if (pids.size() >= maxProcesses) break;
    if (!hasAnyPrefix(process.Name, prefixes)) continue;
    pids.push_back(process.PID);
    names.emplace(process.PID, process.Name);
  }
  if (pids.empty()) return {};

  std::vector<LoadedLib> libs;
  for (const auto& [pid, paths] : lister(pids)) {
    const auto name = names.find(pid);
    const std::string proc = name == names.end() ? std::string() : name->second;
    for (const std::string& path : paths) libs.push_back({pid, proc, path});
  }
  std::sort(libs.begin(), libs.end(), [](const LoadedLib& a, const LoadedLib& b) {
    return a.PID != b.PID ? a.PID < b.PID : a.Path < b.Path;
  });
  return libs;
}

}  // namespace tarnview::collectors
