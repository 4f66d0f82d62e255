/*
 * Turns the modules that processes have loaded into detection lines and decides whether they
 * confirm a rule. The rule's entry point asks the inventory's source for modules and hands them to
 * the matcher, which picks a pattern list by process name, finds the first pattern that fits the
 * path and reports each process and pattern once. Comparison ignores case throughout, while the
 * reported path keeps its spelling.
 */
#include "rules/loaded_lib_matcher.h"

#include <algorithm>
#include <set>

#include "base/unicode/unicode.h"

namespace tarnview::rules {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Builds put their version between a library's name and its extension: "llama.dll" also names
// "llama.v0.4.0.dll" and "llama.0.4.0.dll", but not "llama.vim.dll".
bool hasVersionedName(std::string_view fileName, std::string_view pattern) {
  const std::size_t dot = pattern.rfind('.');
  // A version needs a name before it and an extension after it, so "torch_cpu" or ".dll" never
  // matches here.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view stem = pattern.substr(0, dot + 1);  // "llama."
  const std::string_view extension = pattern.substr(dot);    // ".dll"
  // Later occurrences are tried too, because the first may be followed by something other than a
  // version.
  for (std::size_t at = fileName.find(stem); at != std::string_view::npos;
       at = fileName.find(stem, at + 1)) {
    std::string_view rest = fileName.substr(at + stem.size());
    if (rest.starts_with('v')) rest.remove_prefix(1);
    // The digit required here also makes the count below at least 1, so stepping back by one
    // cannot underflow.
    if (rest.empty() || !isDigit(rest.front())) continue;
    std::size_t version = 0;
    while (version < rest.size() && (isDigit(rest[version]) || rest[version] == '.')) ++version;
    // The run of digits and dots swallows the extension's own dot, hence the step back. For
    // "llama.v0.4.0.dll" the run is "0.4.0.", six long, and the text from index 5 is ".dll".
    if (rest.substr(version - 1).starts_with(extension)) return true;
  }
  return false;
}

// The pattern in the file name, also with a version before its extension, or a directory named
// after it anywhere in the path.
bool libMatches(const std::string& lowerPath, std::string_view lowerFileName,
                const std::string& lowerPattern) {
  return lowerFileName.find(lowerPattern) != std::string_view::npos ||
         hasVersionedName(lowerFileName, lowerPattern) ||
         lowerPath.find("/" + lowerPattern) != std::string::npos ||
         lowerPath.find("\\" + lowerPattern) != std::string::npos;
}

// The result points into the given list, which must outlive it. List order decides when several
// patterns fit one path.
const std::string* firstMatchingPattern(const std::string& path,
                                        const std::vector<std::string>& patterns) {
  const std::string lowerPath = base::unicode::toLower(path);
  const std::size_t separator = lowerPath.find_last_of("/\\");
  const std::string_view lowerFileName = separator == std::string::npos
                                             ? std::string_view(lowerPath)
                                             : std::string_view(lowerPath).substr(separator + 1);
  for (const std::string& pattern : patterns) {
    if (libMatches(lowerPath, lowerFileName, base::unicode::toLower(pattern))) return &pattern;
  }
  return nullptr;
}

bool isStrong(const std::string& pattern, const std::vector<std::string>& strongLibs) {
  return std::any_of(strongLibs.begin(), strongLibs.end(), [&pattern](const std::string& strong) {
    return base::unicode::equalFold(strong, pattern);
  });
}

// A rule without runtimes takes every process for one.
bool isRuntime(std::string_view processName, const std::vector<std::string>& runtimes) {
  return runtimes.empty() || collectors::nameHasAnyPrefix(processName, runtimes);
}

}  // namespace

LoadedLibMatch matchLoadedLib(const std::vector<collectors::LoadedLib>& libs, const Match& match) {
  LoadedLibMatch result;
  std::set<std::string> reported;  // "<pid>|<pattern>"
  for (const collectors::LoadedLib& lib : libs) {
    // Both branches are lists inside the match, so the choice copies nothing and the pointer stays
    // valid after this statement.
    const std::string* pattern = firstMatchingPattern(
        lib.Path, isRuntime(lib.Proc, match.ProcessNames) ? match.Patterns : match.StrongLibs);
    if (pattern == nullptr) continue;
    // Skipping a repeat loses no strength: the same pattern was already judged when its first
    // module was reported.
    if (!reported.insert(std::to_string(lib.PID) + "|" + *pattern).second) continue;
    if (isStrong(*pattern, match.StrongLibs)) result.strong = true;
    result.lines.push_back("pid " + std::to_string(lib.PID) + " " + lib.Proc + " loaded " +
                           lib.Path);
  }
  return result;
}

MatchOutcome matchLoadedLibRule(const Match& match, Inventory& inventory) {
  LoadedLibMatch found = matchLoadedLib(
      inventory.source().loadedLibs(inventory.processes(), match.ProcessNames, kLibraryLookBudget),
      match);
  // An empty confidence leaves the rule's own in place.
  return MatchOutcome{std::move(found.lines), found.strong ? "confirmed" : ""};
}

}  // namespace tarnview::rules
