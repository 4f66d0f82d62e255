// The real executable finding what is installed and stored on a machine of the test's own: the
// test's Wine prefix, with a profile directory and registry entries the test makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/mebibytes.h"
#include "base/text/human_size.h"
#include "platform/windows/registry.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/file_tree.h"
#include "testsupport/scan_document.h"

namespace tarnview {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Relative to a registry root: the same path is used below the machine root and, with the hive's
// name in front, below the users root.
constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Rule patterns are written with "/", which the agent turns into "\".
std::string patternOf(std::string path) {
  // The parameter is a copy, so the caller's path keeps its backslashes. The result also goes into
  // JSON text unescaped, where a backslash would start an escape sequence: C:\a\b has to become
  // C:/a/b.
  std::ranges::replace(path, '\\', '/');
  return path;
}

// Both arguments are pasted into the JSON as they are, so neither may hold a quote, and appName no
// backslash either. The application name is a parameter because it differs from run to run.
std::string diskPack(const std::string& home, const std::string& appName) {
  const std::string h = patternOf(home);
  return R"({"version": "disk-1", "rules": [
  {"id": "t.path", "name": "LM Studio data", "category": "app", "confidence": "likely",
   "scan": "fast", "match": {"type": "path", "paths": [")" +
         h + R"(/.lmstudio"]}},
  {"id": "t.store", "name": "Ollama store", "category": "model_files", "confidence": "likely",
   "scan": "fast", "match": {"type": "dir_nonempty", "paths": [")" +
         h + R"(/.ollama/models/blobs"]}},
  {"id": "t.config", "name": "Local endpoint configured", "category": "client",
   "confidence": "likely", "scan": "fast",
   "match": {"type": "file_contains", "paths": [")" +
         h + R"(/.continue/config.json"], "substrings": ["localhost:11434"]}},
  {"id": "t.py", "name": "Python packages", "category": "library", "confidence": "possible",
   "scan": "full",
   "match": {"type": "pypkg", "packages": ["vllm", "torch"], "strong": ["vllm"]}},
  {"id": "t.npm", "name": "Node packages", "category": "library", "confidence": "possible",
   "scan": "full",
   "match": {"type": "npm_global", "packages": ["node-llama-cpp", "@lmstudio/sdk"]}},
  {"id": "t.app", "name": "Registered application", "category": "app", "confidence": "likely",
   "scan": "fast", "match": {"type": "installed_app", "display_names": [")" +
         appName + R"("]}},
  {"id": "t.brew", "name": "Homebrew formula", "category": "app", "confidence": "likely",
   "scan": "full", "match": {"type": "brew", "formulas": ["ollama"]}},
  {"id": "t.gguf", "name": "GGUF file", "category": "model_files", "confidence": "likely",
   "scan": "full",
   "match": {"type": "file_magic", "magic_hex": "47475546", "exts": [".gguf"],
             "min_size_mb": 100, "roots": [")" +
         h + R"("], "max_depth": 5}}
]})";
}

// Uninstall entries of the machine and of a user hive, in the test's own Wine prefix.
class RegisteredApp {
 public:
  // Only builds the key names; write() creates the keys. With the tag 42 they are
  // ...\Uninstall\TarnviewE2E-42 for the machine and S-1-5-21-42-1001 for the hive, which has the
  // form of a user's SID.
  explicit RegisteredApp(const std::string& tag)
      : machineKey_(std::string(kUninstall) + "\\TarnviewE2E-" + tag),
        hive_("S-1-5-21-" + tag + "-1001") {}
  // Deletes both trees whether write() finished, stopped halfway or was not called. The results
  // are dropped because a destructor has no way to return them.
  ~RegisteredApp() {
    (void)platform::deleteRegistryTree(platform::RegistryRoot::LocalMachine, machineKey_);
    (void)platform::deleteRegistryTree(platform::RegistryRoot::Users, hive_);
  }

  // Stops at the first failure and returns it. Keys made up to then stay until the destructor
  // removes them, so a failed ASSERT_TRUE on the result leaves no cleanup to the test.
  base::Status write(const std::string& name) const {
    auto machine = platform::RegistryKey::create(platform::RegistryRoot::LocalMachine, machineKey_);
    if (!machine) return base::fail(machine.error());
    if (auto s = machine->setString("DisplayName", name); !s) return s;
    if (auto s = machine->setString("DisplayVersion", "1.2.3"); !s) return s;
    if (auto s = machine->setString("InstallLocation", "C:\\Apps\\" + name); !s) return s;
    // This entry gets no InstallLocation, so its evidence ends in a plain "(user install)" while
    // the machine entry shows its directory.
    auto user = platform::RegistryKey::create(platform::RegistryRoot::Users,
                                              hive_ + "\\" + kUninstall + "\\app");
    if (!user) return base::fail(user.error());
    if (auto s = user->setString("DisplayName", name + " for me"); !s) return s;
    return user->setDWord("DisplayVersion", 2);  // no text: an empty version
  }

 private:
  // Both members name the top of a tree that the destructor deletes whole, so they must point at
  // keys of the test's own and not at the shared Uninstall key.
  std::string machineKey_;
  std::string hive_;
};

TEST(ScanDiskEndToEnd, FullScanFindsInstalledSoftwareAndModelFiles) {
  // A random tag keeps the keys and the display name apart from those another run may have left in
  // the same prefix.
  const std::string tag = std::to_string(std::random_device()());
  const std::string appName = "Tarnview Test App " + tag;
  // Declared before the sandbox, so it is destroyed after it and the registry entries last as long
  // as the sandbox does.
  RegisteredApp registered(tag);
  ASSERT_TRUE(registered.write(appName));

  testsupport::AgentSandbox sandbox;
  const std::string home = sandbox.homeDir();
  // The agent's own profile is the test's directory, so "~" reaches the fixtures.
  sandbox.setEnv("USERPROFILE", home);
  // The pack needs the home path and the application name, so both have to be known before it is
  // installed.
  sandbox.installPack(diskPack(home, appName));
  const testsupport::FileTree tree(home);
  tree.dir(".lmstudio/models");
  tree.file(".ollama/models/blobs/sha256-1", std::string(3000, 'x'));
  tree.file(".continue/config.json", R"({"apiBase": "http://localhost:11434"})");
  tree.dir("proj/venv/Lib/site-packages/vllm-0.6.0.dist-info");
  tree.dir("proj/venv/Lib/site-packages/torch");
  tree.dir("AppData/Roaming/npm/node_modules/node-llama-cpp");
  tree.dir("AppData/Roaming/npm/node_modules/@lmstudio/sdk");
  tree.dir(".linuxbrew/Cellar/ollama");  // Homebrew has no place on Windows
  tree.sparseFile("models/llama-3.2-1b.gguf", "GGUF\x03\0\0\0", 150 * base::kMiB);

  const auto found = testsupport::detectionsOf(testsupport::scanInSandbox(
      sandbox, "tarnview 0.4.5: rule pack disk-1 (cache), ", {"scan", "--full"}));
  const auto evidence = [&](const std::string& id) {
    return found.contains(id) ? found.at(id).evidence : std::vector<std::string>{"<none>"};
  };

  EXPECT_THAT(evidence("t.path"), ElementsAre(tree.path(".lmstudio")));
  EXPECT_THAT(evidence("t.store"), ElementsAre(tree.path(".ollama/models/blobs") + " (1 files, " +
                                               base::HumanSize(3000) + ")"));
  EXPECT_THAT(evidence("t.config"),
              ElementsAre(tree.path(".continue/config.json") + " mentions localhost:11434"));
  EXPECT_THAT(evidence("t.py"),
              Contains(tree.path("proj/venv/Lib/site-packages") + ": vllm, torch"));
  // The check for the id comes first because at() throws on a missing one; an empty string simply
  // fails the comparison. The strong package vllm lifts the rule's "possible" to "likely".
  EXPECT_EQ(found.contains("t.py") ? found.at("t.py").confidence : "", "likely");
  EXPECT_THAT(evidence("t.npm"), Contains(tree.path("AppData/Roaming/npm/node_modules") +
                                          ": node-llama-cpp, @lmstudio/sdk"));
  // One display name in the rule finds both entries, although the second goes on with " for me".
  // The machine entry is expected first. The number stored as the user entry's version leaves the
  // gap of two spaces.
  EXPECT_THAT(evidence("t.app"),
              ElementsAre(appName + " 1.2.3 (machine install, C:\\Apps\\" + appName + ")",
                          appName + " for me  (user install)"));
  // Holds even though the fixtures include a Cellar/ollama directory that bears the formula's
  // name.
  EXPECT_FALSE(found.contains("t.brew"));
  EXPECT_THAT(evidence("t.gguf"), ElementsAre(tree.path("models/llama-3.2-1b.gguf") + " (" +
                                              base::HumanSize(150 * base::kMiB) + ")"));
}

}  // namespace
}  // namespace tarnview
