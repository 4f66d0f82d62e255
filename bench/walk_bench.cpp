// Times the model-file disk walk against find(1) on the same warm synthetic tree:
//   walk_bench [directory-count-per-level]
// The tree is built under /tmp and removed at the end.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "base/mebibytes.h"
#include "collectors/disk/magic_walk.h"
#include "rules/embedded_pack_text.h"

namespace {

using tarnview::collectors::MagicRule;
using tarnview::collectors::MagicWalkResult;
using Clock = std::chrono::steady_clock;

using tarnview::base::kMiB;
constexpr int kFilesPerDirectory = 30;
constexpr int kRuns = 5;

// The synthetic tree, removed with everything in it when the bench ends.
class BenchTree {
 public:
  BenchTree() {
    char pattern[] = "/tmp/tarnview-walk-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    root_ = pattern;
  }
  BenchTree(const BenchTree&) = delete;
  BenchTree& operator=(const BenchTree&) = delete;
  ~BenchTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

void makeDirectory(const std::string& path) { std::filesystem::create_directories(path); }

void writeFile(const std::string& path, const std::string& head, uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  bool ok =
      head.empty() || ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
  if (size > head.size()) ok = ok && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
  ::close(fd);
  if (!ok) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Source-tree-like names: most extensions are of no interest to any rule, a few (".bin", none)
// are, as in a real home directory.
std::string fileName(int i) {
  static const char* const kExtensions[] = {".txt", ".py",   ".json", ".c",    ".h",
                                            ".md",  ".js",   ".png",  ".bin",  ".go",
                                            "",     ".yaml", ".rs",   ".html", ".css"};
  constexpr int kCount = sizeof kExtensions / sizeof kExtensions[0];
  return "file_" + std::to_string(i) + kExtensions[i % kCount];
}

std::string safetensorsHead() {
  const std::string json = R"({"w":{"dtype":"F16","shape":[1],"data_offsets":[0,2]}})";
  std::string head;
  for (int i = 0; i < 8; ++i) head += static_cast<char>((json.size() >> (8 * i)) & 0xff);
  return head + json;
}

// The bulk: width^3 leaf directories under three levels, each with 30 small files.
int64_t buildBulk(const std::string& root, int width) {
  int64_t entries = 0;
  for (int a = 0; a < width; ++a) {
    for (int b = 0; b < width; ++b) {
      for (int c = 0; c < width; ++c) {
        const std::string dir = root + "/home" + std::to_string(a) + "/project" +
                                std::to_string(b) + "/src" + std::to_string(c);
        makeDirectory(dir);
        for (int i = 0; i < kFilesPerDirectory; ++i) writeFile(dir + "/" + fileName(i), "", 0);
        entries += kFilesPerDirectory + 1;
      }
      entries += 1;
    }
    entries += 1;
  }
  return entries;
}

// Deep branches, large sparse files with and without signatures, and model directories.
void buildModels(const std::string& root) {
  for (int branch = 0; branch < 3; ++branch) {
    std::string dir = root + "/deep" + std::to_string(branch);
    for (int level = 0; level < 12; ++level) {
      dir += "/level" + std::to_string(level);
      makeDirectory(dir);
      writeFile(dir + "/notes.txt", "", 0);
    }
  }
  const std::string models = root + "/models";
  makeDirectory(models + "/llama/hf");
  writeFile(models + "/llama-3-8b.Q4_K_M.gguf", std::string("GGUF\x03\0\0\0", 8), 4700 * kMiB);
  writeFile(models + "/mistral.bin", std::string("GGUF\x03\0\0\0", 8), 150 * kMiB);
  writeFile(models + "/old.ggml", "lmgg", 400 * kMiB);
  writeFile(models + "/checkpoint.pt", "PK\x03\x04", 900 * kMiB);
  writeFile(models + "/encoder.onnx", "\x08\x07\x12\x04", 300 * kMiB);
  writeFile(models + "/llamafile", "MZqFpD='", 60 * kMiB);
  writeFile(models + "/llama/hf/model.safetensors", safetensorsHead(), 2000 * kMiB);
  writeFile(models + "/llama/hf/config.json",
            R"({"architectures": ["LlamaForCausalLM"], "model_type": "llama"})", 0);
  // Large but without a signature: read and rejected.
  writeFile(models + "/disk.img.bin", "", 1000 * kMiB);
  writeFile(models + "/backup", "", 500 * kMiB);
  writeFile(models + "/video.mp4", "", 800 * kMiB);
}

// The built-in pack's full-scan "file_magic" rules for this platform, walking the tree as "~".
std::vector<MagicRule> builtinMagicRules() {
  const nlohmann::json pack = nlohmann::json::parse(tarnview::rules::embeddedPackText());
  std::vector<MagicRule> rules;
  for (const nlohmann::json& rule : pack.at("rules")) {
    const nlohmann::json& match = rule.at("match");
    if (match.at("type") != "file_magic" || rule.value("scan", "") != "full") continue;
    const auto os = rule.value("os", std::vector<std::string>{});
    if (!os.empty() && std::find(os.begin(), os.end(), "linux") == os.end()) continue;
    rules.push_back(MagicRule{rule.at("id"),
                              match.value("magic_hex", ""),
                              match.value("magic_offset", int64_t{0}),
                              match.value("exts", std::vector<std::string>{}),
                              match.value("min_size_mb", int64_t{0}),
                              {"~"},
                              match.value("max_depth", int64_t{0})});
  }
  return rules;
}

double secondsOf(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

template <class F>
double bestOf(F run) {
  run();  // warm-up
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, secondsOf(Clock::now() - start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 1 ? std::atoi(argv[1]) : 22;
  BenchTree tree;
  std::printf("building the tree in %s ...\n", tree.root().c_str());
  std::fflush(stdout);
  const auto buildStart = Clock::now();
  const int64_t bulk = buildBulk(tree.root(), width);
  buildModels(tree.root());
  std::printf("tree: about %lld entries, built in %.1fs\n", static_cast<long long>(bulk),
              secondsOf(Clock::now() - buildStart));

  const std::vector<MagicRule> rules = builtinMagicRules();
  MagicWalkResult walk;
  const double walkSeconds = bestOf([&] {
    walk = tarnview::collectors::WalkMagic(rules, {tree.root()}, {}, std::chrono::minutes(10));
  });
  const std::string find = "find " + tree.root() + " -type f -size +100M >/dev/null";
  const double findSeconds = bestOf([&] {
    if (std::system(find.c_str()) != 0) std::fprintf(stderr, "find failed\n");
  });

  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("rules: %zu file_magic rules of the built-in pack\n", rules.size());
  std::printf("walk:  %.3fs  (%lld dirs, %lld files, %lld headers read, %zu hits, truncated=%s)\n",
              walkSeconds, static_cast<long long>(walk.stats.Dirs),
              static_cast<long long>(walk.stats.Files), static_cast<long long>(walk.stats.Checked),
              walk.hits.size(), walk.stats.Truncated ? "true" : "false");
  for (const auto& hit : walk.hits) {
    std::printf("       %s %s\n", hit.RuleID.c_str(), hit.Path.c_str());
  }
  std::printf("find:  %.3fs  (%s)\n", findSeconds, find.c_str());
  std::printf("ratio: %.2f  (walk / find, best of %d warm runs each)\n", walkSeconds / findSeconds,
              kRuns);
  std::printf("peak RSS: %ld KiB\n", usage.ru_maxrss);
  return 0;
}
