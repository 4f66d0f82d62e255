/*
 * Supplies the Windows counterparts of the package location patterns, with per-user places under
 * AppData and machine-wide ones on drive C:. Patterns are written with "/", and "~" stands for
 * each home handed to ExpandPaths. The lists are static, so the returned references stay valid
 * until the program ends.
 */
#include "collectors/software/software_locations.h"

namespace tarnview::collectors {

const std::vector<std::string>& npmGlobalRootPatterns() {
  static const std::vector<std::string> patterns = {
      "~/AppData/Roaming/npm/node_modules",
      "C:/Program Files/nodejs/node_modules",
      "~/AppData/Local/pnpm/global/*/node_modules",
      "~/AppData/Local/Volta/tools/image/packages/*/node_modules",
      "~/.bun/install/global/node_modules",
      "~/AppData/Roaming/nvm/*/node_modules",
  };
  return patterns;
}

const std::vector<std::string>& sitePackagesPatterns() {
  // Environments here keep packages in Lib/site-packages with no version directory between, unlike
  // on Linux. Project environments are again found only one or two levels below a home.
  static const std::vector<std::string> patterns = {
      "~/AppData/Local/Programs/Python/Python3*/Lib/site-packages",
      "~/AppData/Roaming/Python/Python3*/site-packages",
      "~/*/venv/Lib/site-packages",
      "~/*/.venv/Lib/site-packages",
      "~/*/*/venv/Lib/site-packages",
      "~/*/*/.venv/Lib/site-packages",
      "~/venv*/Lib/site-packages",
      "~/.virtualenvs/*/Lib/site-packages",
      "~/miniconda3/Lib/site-packages",
      "~/miniconda3/envs/*/Lib/site-packages",
      "~/anaconda3/Lib/site-packages",
      "~/anaconda3/envs/*/Lib/site-packages",
      "~/.conda/envs/*/Lib/site-packages",
      "~/AppData/Local/pypoetry/Cache/virtualenvs/*/Lib/site-packages",
      "~/AppData/Local/uv/python/*/Lib/site-packages",
      "C:/Python3*/Lib/site-packages",
      "C:/Program Files/Python3*/Lib/site-packages",
      "C:/ProgramData/miniconda3/Lib/site-packages",
      "C:/ProgramData/anaconda3/Lib/site-packages",
      "C:/ProgramData/anaconda3/envs/*/Lib/site-packages",
  };
  return patterns;
}

const std::vector<std::string>& brewCellarPatterns() {
  // With no patterns there is nothing to expand, so BrewFormulaInstalled gives nullopt without
  // testing any directory. It is static because the function returns a reference.
  static const std::vector<std::string> none;
  return none;
}

}  // namespace tarnview::collectors
