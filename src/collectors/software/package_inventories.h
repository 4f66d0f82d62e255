#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnview::collectors {

// What Node.js, Python and Homebrew package managers have installed, told by directory tests
// in their usual locations (software_locations.h); no package manager is run. Directories that
// cannot be read hold nothing.

// One line per global npm root that holds any of `packages`: the root, ": " and the names found
// there as given, joined by ", ". A scoped name ("@scope/name") is a directory two levels deep.
std::vector<std::string> NpmGlobalPackages(const std::vector<std::string>& homes,
                                           const std::vector<std::string>& packages);
// The same over the roots that `rootPatterns` name.
std::vector<std::string> npmPackagesUnder(const std::vector<std::string>& rootPatterns,
                                          const std::vector<std::string>& homes,
                                          const std::vector<std::string>& packages);

// The existing site-packages directories for the homes, in byte order.
std::vector<std::string> SitePackagesDirs(const std::vector<std::string>& homes);
// The existing directories that `patterns` name over the homes, in byte order.
std::vector<std::string> existingDirectories(const std::vector<std::string>& patterns,
                                             const std::vector<std::string>& homes);

// The names of `packages` installed in one site-packages directory, in the given order: a
// package directory of that name, or a metadata directory "<name>-<version>.dist-info" where
// each "_" of the name stands for any run of characters (distributions spell it "-" or "_").
// Letter case counts.
std::vector<std::string> PyPackagesInstalled(const std::string& sitePackagesDir,
                                             const std::vector<std::string>& packages);

// The directory of an installed Homebrew formula, from the first cellar that holds it.
std::optional<std::string> BrewFormulaInstalled(const std::vector<std::string>& homes,
                                                const std::string& formula);

}  // namespace tarnview::collectors
