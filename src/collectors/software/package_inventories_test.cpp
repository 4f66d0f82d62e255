/*
 * Exercises the package searches with explicit patterns and directories, so the results depend
 * only on the temporary tree and hold on every platform. The trees mix real package directories
 * with near misses: plain files, missing versions, longer names and different letter case. Exact
 * comparisons also pin the order of results, which differs by function: pattern order for npm, the
 * caller's order for Python packages and byte order for directory lists.
 */
#include "collectors/software/package_inventories.h"

#include <gtest/gtest.h>

#include "testsupport/file_tree.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

TEST(NpmPackages, OneLinePerRootHoldingAnyPackage) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("a/npm/node_modules/node-llama-cpp");
  tree.dir("a/npm/node_modules/@lmstudio/sdk");
  tree.dir("a/npm/node_modules/left-pad");
  tree.dir("a/pnpm/5/node_modules/ollama");
  tree.dir("a/pnpm/6/node_modules/express");
  tree.file("a/pnpm/7/node_modules/ollama");  // a file is no package
  tree.dir("b/npm/node_modules/ollama");

  // The expected lines show that patterns come before homes: both homes' npm roots are reported
  // before the pnpm root of the first home. pnpm/6 holds only a package not asked for, so it gives
  // no line.
  const std::vector<std::string> roots = {"~/npm/node_modules", "~/missing/node_modules",
                                          "~/pnpm/*/node_modules"};
  // The empty name must not match the root itself, and "@lmstudio/other" must not count just
  // because its scope directory exists.
  const std::vector<std::string> lines =
      npmPackagesUnder(roots, {tree.path("a"), tree.path("b")},
                       {"node-llama-cpp", "", "ollama", "@lmstudio/sdk", "@lmstudio/other"});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       tree.path("a/npm/node_modules") + ": node-llama-cpp, @lmstudio/sdk",
                       tree.path("b/npm/node_modules") + ": ollama",
                       tree.path("a/pnpm/5/node_modules") + ": ollama",
                   }));
  EXPECT_TRUE(npmPackagesUnder(roots, {tree.path("a")}, {"express-not"}).empty());
}

TEST(PyPackages, FindsPackageDirectoriesAndDistributionMetadata) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("torch");
  tree.dir("llama-cpp-0.3.1.dist-info");
  tree.dir("mlx_lm_extra-0.1.dist-info");
  // Differs from the earlier llama-cpp entry in its separator as well as its case, so both can
  // exist on a file system that ignores case.
  tree.dir("LLAMA_CPP-0.3.1.dist-info");
  tree.dir("vllm.dist-info");  // no version
  tree.file("gguf");           // a module file, not a package directory
  tree.dir("sglang-0.4.dist-info");

  struct Case {
    const char* package;
    bool found;
  };
  // "mlx_lm" becomes "mlx*lm-*.dist-info", and in "mlx_lm_extra-0.1.dist-info" the "lm" is
  // followed by "_" and not "-", so it fails. "Torch_" becomes "Torch*-*.dist-info", which finds
  // nothing.
  const Case cases[] = {
      {"torch", true},   {"llama_cpp", true},  // through llama*cpp-*.dist-info
      {"mlx_lm", false}, {"LLAMA_CPP", true}, {"vllm", false},         {"gguf", false},
      {"sglang", true},  {"Torch_", false},   {"transformers", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    EXPECT_EQ(PyPackagesInstalled(tree.path(), {c.package}).size(), c.found ? 1u : 0u);
  }
  // Found names keep the rule's order and spelling.
  EXPECT_EQ(PyPackagesInstalled(tree.path(), {"sglang", "missing", "torch"}),
            (std::vector<std::string>{"sglang", "torch"}));
  // With no directory to list, both the directory test and the metadata search come up empty.
  EXPECT_TRUE(PyPackagesInstalled(tree.path("absent"), {"torch", "sglang"}).empty());
}

// Neither entry may match: in the first, "cpp" is followed by "_python" before the version, and
// the second differs only in case.
TEST(PyPackages, MetadataNamesAreMatchedWithLetterCase) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("llama_cpp_python-0.2.90.dist-info");
  tree.dir("LLAMA_CPP-0.3.1.dist-info");
  EXPECT_TRUE(PyPackagesInstalled(tree.path(), {"llama_cpp"}).empty());
}

TEST(SitePackages, ExistingDirectoriesInByteOrder) {
  testsupport::TempDir temp;
  testsupport::FileTree tree(temp);
  tree.dir("home/venv2/lib");
  tree.dir("home/venv1/lib");
  tree.dir("Python311/lib");
  tree.file("home/venv3/lib");
  // These patterns are absolute and use no "~", so the list of homes can stay empty.
  const std::string venvs = tree.path("home") + "/venv*/lib";
  const std::string system = tree.path("Python3*") + "/lib";
  // The patterns name the venvs first and venv2 was created before venv1, so the expected order
  // comes from sorting alone. venv3/lib is a file and drops out.
  EXPECT_EQ(existingDirectories({venvs, system, tree.path("nothing")}, {}),
            (std::vector<std::string>{tree.path("Python311/lib"), tree.path("home/venv1/lib"),
                                      tree.path("home/venv2/lib")}));
}

}  // namespace
}  // namespace tarnview::collectors
