/*
 * Supplies the Linux search patterns for npm roots, Python site-packages and Homebrew cellars. "~"
 * stands for each home handed to ExpandPaths and "*" for a varying directory name. Each list is
 * built on the first call and lives until the program ends, so callers may keep the returned
 * reference.
 */
#include "collectors/software/software_locations.h"

namespace tarnview::collectors {

const std::vector<std::string>& npmGlobalRootPatterns() {
  static const std::vector<std::string> patterns = {
      "/usr/lib/node_modules",
      "/usr/local/lib/node_modules",
      "~/.npm-global/lib/node_modules",
      "~/.local/share/pnpm/global/*/node_modules",
      "~/.volta/tools/image/packages/*/lib/node_modules",
      "~/.bun/install/global/node_modules",
      "~/.nvm/versions/node/*/lib/node_modules",
  };
  return patterns;
}

const std::vector<std::string>& sitePackagesPatterns() {
  // "python3*" covers versioned directories such as python3.11. Project environments are looked
  // for one or two levels below a home, as in ~/proj/.venv and ~/work/proj/.venv; deeper ones are
  // not found.
  static const std::vector<std::string> patterns = {
      "~/.local/lib/python3*/site-packages",
      "~/*/venv/lib/python3*/site-packages",
      "~/*/.venv/lib/python3*/site-packages",
      "~/*/*/venv/lib/python3*/site-packages",
      "~/*/*/.venv/lib/python3*/site-packages",
      "~/venv*/lib/python3*/site-packages",
      "~/.virtualenvs/*/lib/python3*/site-packages",
      "~/miniconda3/lib/python3*/site-packages",
      "~/miniconda3/envs/*/lib/python3*/site-packages",
      "~/anaconda3/lib/python3*/site-packages",
      "~/anaconda3/envs/*/lib/python3*/site-packages",
      "~/.conda/envs/*/lib/python3*/site-packages",
      "~/.cache/pypoetry/virtualenvs/*/lib/python3*/site-packages",
      "~/.local/share/uv/python/*/lib/python3*/site-packages",
      "/usr/lib/python3/dist-packages",
      "/usr/lib/python3*/site-packages",
      "/usr/local/lib/python3*/dist-packages",
      "/usr/local/lib/python3*/site-packages",
      "/opt/conda/lib/python3*/site-packages",
      "/opt/conda/envs/*/lib/python3*/site-packages",
  };
  return patterns;
}

const std::vector<std::string>& brewCellarPatterns() {
  // The order matters: BrewFormulaInstalled returns the first hit, so the shared cellar wins over
  // one in a home.
  static const std::vector<std::string> patterns = {
      "/home/linuxbrew/.linuxbrew/Cellar",
      "~/.linuxbrew/Cellar",
  };
  return patterns;
}

}  // namespace tarnview::collectors
