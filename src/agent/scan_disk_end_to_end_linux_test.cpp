// The real executable finding what is installed and stored on a disk of the test's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/mebibytes.h"
#include "base/text/human_size.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/file_tree.h"
#include "testsupport/scan_document.h"

namespace tarnview {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::StartsWith;

// Apart from the three file_magic rules, each rule has a match type of its own, and its id is the
// key the assertions look up. No fixture creates "~/absent", so the path rule must report one
// entry and not two.
constexpr const char* kDiskPack = R"({"version": "disk-1", "rules": [
  {"id": "t.path", "name": "LM Studio data", "category": "app", "confidence": "likely",
   "scan": "fast", "match": {"type": "path", "paths": ["~/.lmstudio", "~/absent"]}},
  {"id": "t.store", "name": "Ollama store", "category": "model_files", "confidence": "likely",
   "scan": "fast", "match": {"type": "dir_nonempty", "paths": ["~/.ollama/models/blobs"]}},
  {"id": "t.config", "name": "Local endpoint configured", "category": "client",
   "confidence": "likely", "scan": "fast",
   "match": {"type": "file_contains", "paths": ["~/.continue/config.json"],
             "substrings": ["localhost:11434", "lmstudio"]}},
  {"id": "t.py", "name": "Python packages", "category": "library", "confidence": "possible",
   "scan": "full",
   "match": {"type": "pypkg", "packages": ["vllm", "torch"], "strong": ["vllm"]}},
  {"id": "t.npm", "name": "Node packages", "category": "library", "confidence": "possible",
   "scan": "full",
   "match": {"type": "npm_global", "packages": ["node-llama-cpp", "@lmstudio/sdk"]}},
  {"id": "t.app", "name": "Desktop application", "category": "app", "confidence": "likely",
   "scan": "fast", "match": {"type": "installed_app", "display_names": ["LM Studio"]}},
  {"id": "t.brew", "name": "Homebrew formula", "category": "app", "confidence": "likely",
   "scan": "full", "match": {"type": "brew", "formulas": ["tarnview-formula"]}},
  {"id": "t.gguf", "name": "GGUF file", "category": "model_files", "confidence": "likely",
   "scan": "full",
   "match": {"type": "file_magic", "magic_hex": "47475546", "exts": [".gguf", ""],
             "min_size_mb": 100, "roots": ["~"], "max_depth": 5}},
  {"id": "t.safetensors", "name": "safetensors file", "category": "model_files",
   "confidence": "likely", "scan": "full",
   "match": {"type": "file_magic", "magic_hex": "safetensors", "exts": [".safetensors"],
             "roots": ["~"], "max_depth": 5}},
  {"id": "t.hf", "name": "Hugging Face model directory", "category": "model_files",
   "confidence": "likely", "scan": "full",
   "match": {"type": "file_magic", "magic_hex": "model_dir", "roots": ["~"], "max_depth": 5}}
]})";

// A safetensors file: the little-endian length of its JSON header, the header, the tensors.
std::string safetensorsBytes() {
  // Two F16 values take 2 * 2 = 4 bytes, which is why data_offsets ends at 4 and four tensor bytes
  // follow the header; a change to one needs a change to the others.
  const std::string header = R"({"w":{"dtype":"F16","shape":[2],"data_offsets":[0,4]}})";
  // Eight placeholder bytes, all overwritten by the 64-bit length. The header has 54 characters,
  // so the finished file is 8 + 54 + 4 = 66 bytes long.
  std::string bytes(8, '\0');
  std::uint64_t length = header.size();
  std::memcpy(bytes.data(), &length, sizeof length);  // the test hosts are little-endian
  // Appending a literal stops at its first zero byte, so the tensor bytes have to be non-zero to
  // keep the length right.
  return bytes + header + "\x01\x02\x03\x04";
}

// The home of the sandbox's user, as the agent sees it.
constexpr const char* kHome = "/home/tester";

TEST(ScanDiskEndToEnd, FullScanFindsInstalledSoftwareAndModelFiles) {
  testsupport::AgentSandbox sandbox;
  sandbox.installPack(kDiskPack);
  // The sandbox's home directory appears to the agent as /home, so this tree is what the evidence
  // calls /home/tester.
  const testsupport::FileTree home(sandbox.homeDir() + "/tester");
  home.dir(".lmstudio/models");
  // The sizes are summed per directory: 3000 + 2000 gives the 5000 bytes in 2 files expected of
  // t.store, while root's 700 bytes stay a separate entry.
  home.file(".ollama/models/blobs/sha256-1", std::string(3000, 'x'));
  home.file(".ollama/models/blobs/sha256-2", std::string(2000, 'y'));
  testsupport::FileTree(sandbox.rootHomeDir())
      .file(".ollama/models/blobs/sha256-3", std::string(700, 'z'));
  home.file(".continue/config.json", R"({"models": [{"apiBase": "http://localhost:11434"}]})");
  const std::string sitePackages = "proj/.venv/lib/python3.12/site-packages";
  // The two packages are laid out differently on purpose: vllm is known by its versioned dist-info
  // directory, torch by a bare package directory. Both must end up in one evidence line.
  home.dir(sitePackages + "/vllm-0.6.0.dist-info");
  home.dir(sitePackages + "/torch");
  home.dir("other/venv/lib/python3.11/site-packages/vllm.dist-info");  // no version: no package
  home.dir(".npm-global/lib/node_modules/node-llama-cpp");
  home.dir(".npm-global/lib/node_modules/@lmstudio/sdk");
  home.file(".local/share/applications/lmstudio.desktop",
            "[Desktop Entry]\nType=Application\nName=LM Studio\nPath=/home/tester/LM-Studio\n");
  // The group header lacks its closing bracket. Were the entry accepted, its name, which contains
  // "LM Studio", could add a second line to t.app, and the exact match below would fail.
  home.file(".local/share/applications/broken.desktop", "[Desktop Entry\nName=LM Studio 2\n");
  testsupport::FileTree(sandbox.homeDir()).dir("linuxbrew/.linuxbrew/Cellar/tarnview-formula/1.0");
  // A sparse file has the full length without the test writing 150 MiB. This one passes the rule's
  // 100 MiB minimum; the next has the same header and extension and is left out for its size
  // alone.
  home.sparseFile("models/llama-3.2-1b.gguf", "GGUF\x03\0\0\0", 150 * base::kMiB);
  home.sparseFile("models/small.gguf", "GGUF\x03\0\0\0", 10 * base::kMiB);
  home.file("models/weights.safetensors", safetensorsBytes());
  home.file(
      "hf/qwen/config.json",
      R"({"model_type": "qwen2", "architectures": ["Qwen2ForCausalLM"], "hidden_size": 896})");

  // The expected banner text stops before the rule count, so adding a rule to the pack does not
  // break this line.
  const auto found = testsupport::detectionsOf(testsupport::scanInSandbox(
      sandbox, "tarnview 0.4.5: rule pack disk-1 (cache), ", {"scan", "--full"}));
  const auto evidence = [&](const std::string& id) {
    return found.contains(id) ? found.at(id).evidence : std::vector<std::string>{"<none>"};
  };
  const std::string h = kHome;

  EXPECT_THAT(evidence("t.path"), ElementsAre(h + "/.lmstudio"));
  // The agent runs as root here: root's home is a home like the others.
  EXPECT_THAT(evidence("t.store"),
              ElementsAre(h + "/.ollama/models/blobs (2 files, " + base::HumanSize(5000) + ")",
                          "/root/.ollama/models/blobs (1 files, " + base::HumanSize(700) + ")"));
  // The rule lists two substrings, but the file holds just the first, so one mention is expected.
  EXPECT_THAT(evidence("t.config"),
              ElementsAre(h + "/.continue/config.json mentions localhost:11434"));
  // The machine's own Python and npm directories are searched too; the home's are ours.
  EXPECT_THAT(evidence("t.py"), Contains(h + "/" + sitePackages + ": vllm, torch"));
  EXPECT_THAT(evidence("t.py"), Not(Contains(StartsWith(h + "/other/"))));
  // The rule itself says "possible"; finding vllm, which it lists as strong, raises the result to
  // "likely".
  EXPECT_EQ(found.at("t.py").confidence, "likely");
  EXPECT_THAT(evidence("t.npm"),
              Contains(h + "/.npm-global/lib/node_modules: node-llama-cpp, @lmstudio/sdk"));
  // The desktop entry gives no version, hence the two spaces after the name; its Path becomes the
  // install location.
  EXPECT_THAT(evidence("t.app"), ElementsAre("LM Studio  (user install, /home/tester/LM-Studio)"));
  EXPECT_THAT(evidence("t.brew"), ElementsAre("Cellar/tarnview-formula"));
  EXPECT_THAT(evidence("t.gguf"), ElementsAre(h + "/models/llama-3.2-1b.gguf (" +
                                              base::HumanSize(150 * base::kMiB) + ")"));
  EXPECT_THAT(evidence("t.safetensors"),
              ElementsAre(h + "/models/weights.safetensors (" +
                          base::HumanSize(static_cast<int64_t>(safetensorsBytes().size())) + ")"));
  // The evidence names the directory that holds config.json, not the file. The text in the
  // parentheses is left open.
  EXPECT_THAT(evidence("t.hf"), ElementsAre(StartsWith(h + "/hf/qwen (")));
}

}  // namespace
}  // namespace tarnview
