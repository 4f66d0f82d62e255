/*
 * Maps the type name of a rule's match to the function that evaluates it. The functions share one
 * signature, so the caller can run a rule without knowing its type; small lambdas adapt matchers
 * that take plain lists and return only lines, leaving the confidence empty so that the rule's own
 * stands.
 */
#include "rules/matcher_table.h"

#include <array>
#include <utility>

#include "collectors/software/package_inventories.h"
#include "rules/brew_matcher.h"
#include "rules/container_matcher.h"
#include "rules/file_system_matchers.h"
#include "rules/gpu_matcher.h"
#include "rules/http_matcher.h"
#include "rules/installed_app_matcher.h"
#include "rules/loaded_lib_matcher.h"
#include "rules/process_matcher.h"
#include "rules/pypkg_matcher.h"

namespace tarnview::rules {
namespace {

// Every match type the pack format defines. "file_magic" has no matcher of its own: one disk
// walk serves all its rules outside the rule loop.
constexpr std::array<std::pair<std::string_view, Matcher>, 13> kMatchers{{
    {"process",
     [](const Match& match, Inventory& inventory) {
       return MatchOutcome{matchProcess(inventory.processes(), match), ""};
     }},
    {"http",
     [](const Match& match, Inventory& inventory) {
       return MatchOutcome{matchHTTP(inventory.listeners(), inventory.prober(), match), ""};
     }},
    {"path", matchPath},
    {"dir_nonempty", matchDirNonEmpty},
    {"file_magic", nullptr},
    {"file_contains", matchFileContains},
    {"pypkg", matchPyPkgRule},
    {"npm_global",
     [](const Match& match, Inventory& inventory) {
       return MatchOutcome{collectors::NpmGlobalPackages(inventory.homes(), match.Packages), ""};
     }},
    {"loaded_lib", matchLoadedLibRule},
    {"gpu_process", matchGPURule},
    {"installed_app", matchInstalledAppRule},
    {"docker_image", matchDockerRule},
    {"brew", matchBrewRule},
}};

}  // namespace

std::optional<Matcher> findMatcher(std::string_view type) {
  // The array's size must equal its number of entries: a spare slot would have an empty name and a
  // null matcher, and an empty type would be found as known.
  for (const auto& [name, matcher] : kMatchers) {
    // For "file_magic" this returns an optional that holds a null pointer, so having a value does
    // not yet mean the matcher can be called.
    if (name == type) return matcher;
  }
  return std::nullopt;
}

}  // namespace tarnview::rules
