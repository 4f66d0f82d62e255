/*
 * Merges the roots of many rules into the list one walk covers. A first pass collects equal paths
 * in a sorted map, and a second drops each path that continues a kept root past a separator,
 * relying on the map's order to meet an outer root before the roots inside it.
 */
#include "collectors/disk/walk_roots.h"

#include <map>

#include "collectors/disk/expand_paths.h"

namespace tarnview::collectors {

std::vector<WalkRoot> planWalkRoots(const std::vector<MagicRule>& rules,
                                    const std::vector<std::string>& homes,
                                    platform::PathStyle style) {
  // Keyed by exact text; std::map keeps byte order.
  std::map<std::string, int64_t> deepest;
  for (const MagicRule& rule : rules) {
    for (const std::string& path : ExpandPaths(rule.Roots, homes, style)) {
      auto [at, added] = deepest.emplace(path, rule.MaxDepth);
      if (!added && rule.MaxDepth > at->second) at->second = rule.MaxDepth;
    }
  }
  std::vector<WalkRoot> roots;
  for (const auto& [path, depth] : deepest) {
    bool inside = false;
    // Every kept root is compared, not just the last one: "C:\AI-x" sorts between "C:\AI" and
    // "C:\AI\m", because '-' comes before the backslash.
    for (const WalkRoot& outer : roots) {
      // The length test comes first so that the index of the character after the prefix is in
      // range.
      if (path.size() > outer.path.size() && path.starts_with(outer.path) &&
          path[outer.path.size()] == pathSeparator(style)) {
        inside = true;
        break;
      }
    }
    if (!inside) roots.push_back(WalkRoot{path, depth});
  }
  return roots;
}

}  // namespace tarnview::collectors
