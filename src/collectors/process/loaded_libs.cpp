#include "collectors/process/loaded_libs.h"

#include <algorithm>
#include <map>

#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"

namespace tarnview::collectors {
namespace {

bool isNameSeparator(char c) { return c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9'); }

bool hasAnyPrefix(std::string_view name, const std::vector<std::string>& prefixes) {
  if (prefixes.empty()) return true;
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [name](const std::string& prefix) { return nameHasPrefix(name, prefix); });
}

}  // namespace

// Compared code point by code point, without lower-cased copies: a scan asks this for every
// process and every name of every process rule.
bool nameHasPrefix(std::string_view name, std::string_view prefix) {
  std::size_t at = 0;
  for (std::size_t p = 0; p < prefix.size();) {
    if (at == name.size()) return false;
    const base::utf8::Rune fromName = base::utf8::decode(name, at);
    const base::utf8::Rune fromPrefix = base::utf8::decode(prefix, p);
    if (base::unicode::toLower(fromName.value) != base::unicode::toLower(fromPrefix.value)) {
      return false;
    }
    at += fromName.width;
    p += fromPrefix.width;
  }
  if (at == name.size()) return true;
  const char32_t next = base::unicode::toLower(base::utf8::decode(name, at).value);
  return next < 0x80 && isNameSeparator(static_cast<char>(next));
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
