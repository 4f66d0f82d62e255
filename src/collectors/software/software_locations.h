#pragma once

#include <string>
#include <vector>

namespace tarnview::collectors {

// Where package managers keep what they install, as patterns for ExpandPaths, in the order
// they are searched.

// Directories of globally installed Node.js packages (npm, pnpm, Volta, Bun, nvm).
const std::vector<std::string>& npmGlobalRootPatterns();

// Python site-packages directories: installations, per-user packages, virtual environments
// and conda environments.
const std::vector<std::string>& sitePackagesPatterns();

// Homebrew's directories of installed formulas; none on Windows.
const std::vector<std::string>& brewCellarPatterns();

}  // namespace tarnview::collectors
