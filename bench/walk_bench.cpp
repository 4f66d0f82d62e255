// Times the model-file disk walk on warm synthetic trees of two sizes against the floor (a walker
// that only lists directories: getdents, no stat, no path kept), against that floor plus a stat of
// each file a rule could take (one fstatat each, and batched through io_uring), and against
// find(1), all in the same run, and prints the peak memory of one walk at each size:
//   walk_bench [directory-count-per-level ...]   (default 15 and 32: about 100,000 and 1,000,000)
// Each tree is built under /tmp and removed when its figures are printed.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/mebibytes.h"
#include "base/unicode/unicode.h"
#include "batched_stat.h"
#include "collectors/disk/magic_walk.h"
#include "rules/embedded_pack_text.h"

namespace {

using tarnview::collectors::kModelDirSignature;
using tarnview::collectors::MagicRule;
using tarnview::collectors::MagicWalkResult;
using Clock = std::chrono::steady_clock;

using tarnview::base::kMiB;
constexpr int kFilesPerDirectory = 30;
constexpr int kRuns = 7;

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
void buildBulk(const std::string& root, int width) {
  for (int a = 0; a < width; ++a) {
    for (int b = 0; b < width; ++b) {
      for (int c = 0; c < width; ++c) {
        const std::string dir = root + "/home" + std::to_string(a) + "/project" +
                                std::to_string(b) + "/src" + std::to_string(c);
        makeDirectory(dir);
        for (int i = 0; i < kFilesPerDirectory; ++i) writeFile(dir + "/" + fileName(i), "", 0);
      }
    }
  }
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

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The floor: lists every directory below `dirFd` and counts the entries, opening each
// subdirectory relative to its parent; no stat, no sorting, no path strings.
int64_t listOnly(int dirFd) {
  int64_t entries = 0;
  alignas(struct dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(dirFd, buffer, sizeof buffer);
    if (got <= 0) return entries;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (isDotOrDotDot(entry->d_name)) continue;
      ++entries;
      if (entry->d_type != DT_DIR) continue;
      const int child =
          ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) continue;
      entries += listOnly(child);
      ::close(child);
    }
  }
}

int64_t floorWalk(const std::string& root) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int64_t entries = listOnly(fd);
  ::close(fd);
  return entries;
}

// The files whose size the walk must know: a model configuration by name, a weight file by its
// extension (every file, when a signature rule names no extension).
class StatCandidates {
 public:
  explicit StatCandidates(const std::vector<MagicRule>& rules) {
    for (const MagicRule& rule : rules) {
      if (rule.MagicHex == kModelDirSignature) {
        configs_ = true;
        continue;
      }
      if (rule.Exts.empty()) everyFile_ = true;
      for (const std::string& ext : rule.Exts) exts_.insert(tarnview::base::unicode::toLower(ext));
    }
  }

  bool takes(std::string_view name) const {
    if (everyFile_ || (configs_ && name == "config.json")) return true;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return exts_.contains("");
    return exts_.contains(tarnview::base::unicode::toLower(name.substr(dot)));
  }

 private:
  bool configs_ = false;
  bool everyFile_ = false;
  std::set<std::string, std::less<>> exts_;
};

// The floor plus the stats: `batch`, when given, stats the candidates of each listing in one
// submission; otherwise each costs an fstatat.
int64_t listAndStat(int dirFd, const StatCandidates& candidates, BatchedStat* batch) {
  int64_t stats = 0;
  alignas(struct dirent64) char buffer[32 * 1024];
  std::vector<const char*> names;
  for (;;) {
    const ssize_t got = ::getdents64(dirFd, buffer, sizeof buffer);
    if (got <= 0) return stats;
    names.clear();
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (isDotOrDotDot(entry->d_name)) continue;
      if (entry->d_type == DT_DIR) {
        const int child =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        stats += listAndStat(child, candidates, batch);
        ::close(child);
      } else if (candidates.takes(entry->d_name)) {
        names.push_back(entry->d_name);
      }
    }
    if (batch != nullptr) {
      stats += static_cast<int64_t>(batch->statAll(dirFd, names));
      continue;
    }
    for (const char* name : names) {
      struct stat info {};
      if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0) ++stats;
    }
  }
}

int64_t floorWithStats(const std::string& root, const StatCandidates& candidates,
                       BatchedStat* batch) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const int64_t stats = listAndStat(fd, candidates, batch);
  ::close(fd);
  return stats;
}

// Median wall times of the contenders, their runs interleaved so that a burst of load on the
// shared machine falls on all of them alike.
std::vector<double> interleavedMedians(const std::vector<std::function<void()>>& contenders) {
  for (const auto& run : contenders) run();  // warm-up
  std::vector<std::vector<double>> times(contenders.size());
  for (int i = 0; i < kRuns; ++i) {
    for (std::size_t c = 0; c < contenders.size(); ++c) {
      const auto start = Clock::now();
      contenders[c]();
      times[c].push_back(secondsOf(Clock::now() - start));
    }
  }
  std::vector<double> medians;
  for (auto& t : times) {
    std::sort(t.begin(), t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

// Peak resident memory of a child that does `work` once, and of one that does nothing: the
// difference is what the work itself needs.
long childPeakKiB(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return -1;
  return usage.ru_maxrss;
}

void benchTree(int width, const std::vector<MagicRule>& rules) {
  BenchTree tree;
  std::printf("building the tree in %s ...\n", tree.root().c_str());
  std::fflush(stdout);
  const auto buildStart = Clock::now();
  buildBulk(tree.root(), width);
  buildModels(tree.root());
  const int64_t entries = floorWalk(tree.root());
  std::printf("tree: %lld entries (width %d), built in %.1fs\n", static_cast<long long>(entries),
              width, secondsOf(Clock::now() - buildStart));

  MagicWalkResult walk;
  const auto walkOnce = [&] {
    walk = tarnview::collectors::WalkMagic(rules, {tree.root()}, {}, std::chrono::minutes(10));
  };
  const std::string find = "find " + tree.root() + " -type f -size +100M >/dev/null";
  const StatCandidates candidates(rules);
  BatchedStat batch;
  int64_t stats = 0;
  const std::vector<double> medians = interleavedMedians({
      walkOnce,
      [&] { floorWalk(tree.root()); },
      [&] {
        if (std::system(find.c_str()) != 0) std::fprintf(stderr, "find failed\n");
      },
      [&] { stats = floorWithStats(tree.root(), candidates, nullptr); },
      [&] {
        if (batch.available()) floorWithStats(tree.root(), candidates, &batch);
      },
  });
  const double walkSeconds = medians[0], floorSeconds = medians[1], findSeconds = medians[2];
  const double statSeconds = medians[3], batchSeconds = medians[4];
  std::fflush(stdout);
  const long idleKiB = childPeakKiB([] {});
  const long walkKiB = childPeakKiB(walkOnce);

  std::printf("walk:  %.3fs  (%lld dirs, %lld files, %lld headers read, %zu hits, truncated=%s)\n",
              walkSeconds, static_cast<long long>(walk.stats.Dirs),
              static_cast<long long>(walk.stats.Files), static_cast<long long>(walk.stats.Checked),
              walk.hits.size(), walk.stats.Truncated ? "true" : "false");
  for (const auto& hit : walk.hits) {
    std::printf("       %s %s\n", hit.RuleID.c_str(), hit.Path.c_str());
  }
  std::printf("floor: %.3fs  (getdents only, no stat, no paths)\n", floorSeconds);
  std::printf("find:  %.3fs  (%s)\n", findSeconds, find.c_str());
  std::printf("floor + %lld stats: %.3fs one fstatat each (%.2f x floor)",
              static_cast<long long>(stats), statSeconds, statSeconds / floorSeconds);
  if (batch.available()) {
    std::printf(", %.3fs batched through io_uring (%.2f x floor)\n", batchSeconds,
                batchSeconds / floorSeconds);
  } else {
    std::printf(", io_uring refused here\n");
  }
  std::printf(
      "ratio: walk / floor %.2f, walk / find %.2f, walk / (floor + stats) %.2f  (median of %d warm "
      "runs each)\n",
      walkSeconds / floorSeconds, walkSeconds / findSeconds, walkSeconds / statSeconds, kRuns);
  std::printf("cost:  %.0f ns per entry\n", walkSeconds * 1e9 / static_cast<double>(entries));
  std::printf("peak RSS of one walk: %.1f MiB  (%.1f MiB above a child that does nothing)\n\n",
              walkKiB / 1024.0, (walkKiB - idleKiB) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> widths;
  for (int i = 1; i < argc; ++i) widths.push_back(std::atoi(argv[i]));
  if (widths.empty()) widths = {15, 32};
  const std::vector<MagicRule> rules = builtinMagicRules();
  std::printf("rules: %zu file_magic rules of the built-in pack\n", rules.size());
  for (const int width : widths) benchTree(width, rules);
  return 0;
}
