#include "rules/loaded_lib_matcher.h"

#include <algorithm>
#include <set>

#include "base/unicode/unicode.h"

namespace tarnview::rules {
namespace {

// The pattern in the file name, or a directory named after it anywhere in the path.
bool libMatches(const std::string& lowerPath, std::string_view lowerFileName,
                const std::string& lowerPattern) {
  return lowerFileName.find(lowerPattern) != std::string_view::npos ||
         lowerPath.find("/" + lowerPattern) != std::string::npos ||
         lowerPath.find("\\" + lowerPattern) != std::string::npos;
}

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

}  // namespace

LoadedLibMatch matchLoadedLib(const std::vector<collectors::LoadedLib>& libs, const Match& match) {
  LoadedLibMatch result;
  std::set<std::string> reported;  // "<pid>|<pattern>"
  for (const collectors::LoadedLib& lib : libs) {
    const std::string* pattern = firstMatchingPattern(lib.Path, match.Patterns);
    if (pattern == nullptr) continue;
    if (!reported.insert(std::to_string(lib.PID) + "|" + *pattern).second) continue;
    if (isStrong(*pattern, match.StrongLibs)) result.strong = true;
    result.lines.push_back("pid " + std::to_string(lib.PID) + " " + lib.Proc + " loaded " +
                           lib.Path);
  }
  return result;
}

MatchOutcome matchLoadedLibRule(const Match& match, Inventory& inventory) {
  LoadedLibMatch found = matchLoadedLib(
      inventory.source().loadedLibs(inventory.processes(), match.ProcessNames, kMaxLibProcesses),
      match);
  return MatchOutcome{std::move(found.lines), found.strong ? "confirmed" : ""};
}

}  // namespace tarnview::rules
