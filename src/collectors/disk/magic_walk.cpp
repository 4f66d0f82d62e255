/*
 * Walks the directories below the planned roots and reports files whose first bytes match a rule,
 * and directories that hold a model configuration. One object serves one call: its constructor
 * splits the rules into these two kinds, the roots are walked one after another, and finish hands
 * over the result. Each entry passes the budget check first; then directories are pruned, and
 * regular files are examined in steps of rising cost: name, metadata, contents. Statistics,
 * budgets and reported keys span all roots, so a budget spent below one root is spent for the
 * next.
 */
#include "collectors/disk/magic_walk.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

#include "base/mebibytes.h"
#include "base/unicode/unicode.h"
#include "collectors/disk/dir_summary.h"
#include "collectors/disk/magic_signature.h"
#include "collectors/disk/model_config.h"
#include "collectors/disk/placeholder.h"
#include "collectors/disk/tree_walk.h"
#include "collectors/disk/walk_roots.h"
#include "platform/files/path.h"

namespace tarnview::collectors {
namespace {

using Clock = std::chrono::steady_clock;

// With no signature rules no file is large enough to be opened.
constexpr int64_t kNoSignatureMinimum = int64_t{1} << 62;
constexpr int64_t kModelDirFileLimit = 2000;
constexpr std::string_view kModelConfigName = "config.json";

// Depth below a walk root, told by the separators of the paths that the walk builds.
std::size_t countSeparators(std::string_view path, platform::PathStyle style) {
  return static_cast<std::size_t>(std::count_if(
      path.begin(), path.end(), [style](char c) { return platform::isPathSeparator(style, c); }));
}

constexpr std::array<std::string_view, 14> kSkippedNames{"node_modules",
                                                         ".Trash",
                                                         ".git",
                                                         "Caches",
                                                         "Mobile Documents",
                                                         "CloudStorage",
                                                         "Containers",
                                                         "Group Containers",
                                                         ".npm",
                                                         ".cargo",
                                                         ".rustup",
                                                         "Xcode",
                                                         "DerivedData",
                                                         "Photos Library.photoslibrary"};
constexpr std::array<std::string_view, 2> kSkippedPrefixes{".Spotlight", ".fseventsd"};

// The name from its last "." on, lower-cased; empty without a dot.
std::string extensionOf(std::string_view name) {
  // The last dot decides, even a leading one: "model.Q4.GGUF" gives ".gguf" and ".bashrc" gives
  // ".bashrc".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return base::unicode::toLower(name.substr(dot));
}

struct SignatureRule {
  // Points into the caller's rules, which must outlive the walk.
  const MagicRule* rule;
  int64_t minBytes;
  std::vector<std::string> exts;  // lower-cased
};

// No list means any file. Otherwise the comparison is exact and includes the dot, so a rule that
// lists "gguf" does not take ".gguf".
bool extAllowed(const std::vector<std::string>& exts, std::string_view ext) {
  if (exts.empty()) return true;
  for (const std::string& allowed : exts) {
    if (allowed == ext) return true;
  }
  return false;
}

// The directories that are counted but never entered, prepared once per walk.
class DirectoryPruning {
 public:
  DirectoryPruning(const std::vector<std::string>& systemDirectories,
                   const std::vector<std::string>& excludes, platform::PathStyle style)
      : style_(style) {
    for (const std::string& dir : systemDirectories) systemDirectories_.push_back(folded(dir));
    for (const std::string& exclude : excludes) {
      // An empty entry would become an empty stem with "/" below it on Posix. Every absolute path
      // starts with that, so the whole walk would be pruned, just as an exclusion of "/" does.
      if (exclude.empty()) continue;
      std::string stem = exclude;
      while (!stem.empty() && (stem.back() == '/' || stem.back() == '\\')) stem.pop_back();
      excludes_.push_back(Exclusion{stem, stem + pathSeparator(style)});
    }
  }

  bool skips(std::string_view path, std::string_view name) const {
    // The name test goes first because it needs no copy of the path; the system test makes one on
    // each call.
    return skippedName(name) || systemDirectory(path) || excluded(path);
  }

 private:
  // An exclusion without its trailing separators: one written as a directory ("/data/big/")
  // covers that directory too, not only what lies below it.
  struct Exclusion {
    std::string stem;
    std::string below;  // the stem and one separator
  };

  static bool skippedName(std::string_view name) {
    for (std::string_view skipped : kSkippedNames) {
      // Compared with exact letter case on all platforms, at any depth below a root.
      if (name == skipped) return true;
    }
    for (std::string_view prefix : kSkippedPrefixes) {
      if (name.starts_with(prefix)) return true;
    }
    return false;
  }

  std::string folded(std::string_view path) const {
    return ignoresCase(style_) ? base::unicode::toLower(path) : std::string(path);
  }

  bool systemDirectory(std::string_view path) const {
    const std::string candidate = folded(path);
    for (const std::string& dir : systemDirectories_) {
      if (candidate == dir) return true;
      // The length test keeps the index in range, and the separator test keeps a mere common
      // beginning from matching: "/system" covers "/system/lib" but not "/systemd".
      if (candidate.size() > dir.size() && candidate.starts_with(dir) &&
          candidate[dir.size()] == pathSeparator(style_)) {
        return true;
      }
    }
    return false;
  }

  // Exclusions come from the configuration and are compared with exact letter case.
  bool excluded(std::string_view path) const {
    for (const Exclusion& exclusion : excludes_) {
      // "/data/big/" is held as "/data/big" and "/data/big/", so it covers the directory and what
      // lies below it, but not "/data/bigger".
      if (path == exclusion.stem || path.starts_with(exclusion.below)) return true;
    }
    return false;
  }

  platform::PathStyle style_;
  std::vector<std::string> systemDirectories_;  // folded where names ignore case
  std::vector<Exclusion> excludes_;
};

// The state of one call: statistics, budgets, hits and the keys already reported.
class MagicWalk {
 public:
  MagicWalk(const std::vector<MagicRule>& rules, const std::vector<std::string>& excludes,
            std::chrono::nanoseconds budget, const WalkSettings& settings, Clock::time_point start)
      : style_(platform::nativePathStyle()),
        pruning_(settings.systemDirectories, excludes, style_),
        budget_(budget),
        maxEntries_(settings.maxEntries),
        observer_(settings.observer),
        start_(start) {
    for (const MagicRule& rule : rules) addRule(rule);
  }

  void walk(const WalkRoot& root);
  // Moves the result out, so it must be the last call on the object.
  MagicWalkResult finish() {
    result_.stats.Duration = Clock::now() - start_;
    return std::move(result_);
  }

 private:
  void addRule(const MagicRule& rule);
  bool overBudget() const;
  std::size_t entriesBeforeCut() const;
  WalkStep visit(TreeEntry& entry, std::size_t baseSeparators, int64_t rootDepth);
  void examineFile(TreeEntry& entry);
  void recordModelDirectory(std::string_view dir);
  void testSignatures(TreeEntry& entry, const platform::FileInfo& info, std::string_view ext);
  bool anySignatureAllows(std::string_view ext) const;

  // Must stay above pruning_, which is constructed from it: members are initialized in declaration
  // order.
  platform::PathStyle style_;
  DirectoryPruning pruning_;
  std::chrono::nanoseconds budget_;
  int64_t maxEntries_;
  WalkObserver* observer_;
  Clock::time_point start_;
  std::vector<std::string> modelDirIds_;
  std::vector<SignatureRule> signatureRules_;
  int64_t smallestSignatureFile_ = kNoSignatureMinimum;
  MagicWalkResult result_;
  // Kept across roots, so a path reached from two overlapping roots, or taken by two rules with
  // the same id, gives one hit.
  std::unordered_set<std::string> reported_;  // "rule id|path"
};

void MagicWalk::addRule(const MagicRule& rule) {
  // Such a rule needs only its id: its sizes, extensions and offset play no part.
  if (rule.MagicHex == kModelDirSignature) {
    modelDirIds_.push_back(rule.ID);
    return;
  }
  SignatureRule signature{&rule, base::bytesOfMiB(rule.MinSizeMB), {}};
  for (const std::string& ext : rule.Exts) signature.exts.push_back(base::unicode::toLower(ext));
  // The lowest minimum of all signature rules lets a single comparison turn away a file too small
  // for any of them.
  smallestSignatureFile_ = std::min(smallestSignatureFile_, signature.minBytes);
  signatureRules_.push_back(std::move(signature));
}

// Below the next root: the entries left, and the one past them that marks the walk as cut.
std::size_t MagicWalk::entriesBeforeCut() const {
  const WalkStats& stats = result_.stats;
  // With 100 entries allowed and 30 counted this gives 71. Once the budget is overdrawn the
  // difference is raised to 0 before the cast, where a negative number would wrap to a huge one.
  return static_cast<std::size_t>(std::max<int64_t>(maxEntries_ - stats.Dirs - stats.Files, 0)) + 1;
}

bool MagicWalk::overBudget() const {
  const WalkStats& stats = result_.stats;
  return stats.Dirs + stats.Files > maxEntries_ || Clock::now() - start_ > budget_;
}

void MagicWalk::walk(const WalkRoot& root) {
  // Depth is found by counting separators, so the root is cleaned first and the walk starts from
  // the same text that was counted.
  const std::string path = platform::cleanPath(style_, root.path);
  const auto info = platform::statNoFollow(path);
  // The status does not follow links, so a root that is itself a link is passed over, like a
  // missing one.
  if (!info || info->kind != platform::FileKind::Directory) return;
  const std::size_t baseSeparators = countSeparators(path, style_);
  walkTree(path, *info, style_, entriesBeforeCut(), [&](TreeEntry& entry) {
    const WalkStep step = visit(entry, baseSeparators, root.depth);
    // Reported after the visit, so the numbers include this entry and any hit it gave.
    if (observer_ != nullptr) {
      const WalkStats& stats = result_.stats;
      observer_->walkProgress(
          WalkProgress{stats.Dirs + stats.Files, static_cast<int64_t>(result_.hits.size()), path});
    }
    return step;
  });
}

WalkStep MagicWalk::visit(TreeEntry& entry, std::size_t baseSeparators, int64_t rootDepth) {
  // Stop ends the walk of this root only. The counts and the clock do not go back, so a later root
  // stops at its first entry.
  if (overBudget()) {
    result_.stats.Truncated = true;
    return WalkStep::Stop;
  }
  if (entry.kind() == platform::FileKind::Directory) {
    ++result_.stats.Dirs;
    // A root is entered whatever its name, exclusions or depth; pruning starts with the
    // directories below it.
    if (entry.depth() == 0) return WalkStep::Continue;
    // Below the root "/home/a" (2 separators), "/home/a/x/y" has 4 and so depth 2. With a root
    // depth of 2 it is counted but not entered, while "/home/a/x" at depth 1 is.
    const auto depth = static_cast<int64_t>(countSeparators(entry.path(), style_)) -
                       static_cast<int64_t>(baseSeparators);
    if (pruning_.skips(entry.path(), entry.name()) || depth >= rootDepth) {
      return WalkStep::SkipDirectory;
    }
    return WalkStep::Continue;
  }
  // Counts whatever is not a directory, links included, though only regular files are examined.
  ++result_.stats.Files;
  if (entry.kind() == platform::FileKind::Regular) examineFile(entry);
  return WalkStep::Continue;
}

// Metadata is read only for files that a rule could take: a model configuration by its name,
// a weight file by its extension. Everything else passes on its directory entry alone.
void MagicWalk::examineFile(TreeEntry& entry) {
  const bool configCandidate = !modelDirIds_.empty() && entry.name() == kModelConfigName;
  const std::string ext = extensionOf(entry.name());
  // One rule without extensions makes every regular file a candidate, and its metadata is then
  // read.
  const bool signatureCandidate = anySignatureAllows(ext);
  if (!configCandidate && !signatureCandidate) return;
  const platform::FileInfo* info = entry.info();
  // The metadata may be newer than the directory entry, so the kind is tested again.
  if (info == nullptr || info->kind != platform::FileKind::Regular) return;
  // The placeholder test stands before the call that is given the path, so a file kept in the
  // cloud is not examined.
  if (configCandidate && !IsPlaceholder(*info) && isModelConfig(entry.path(), info->size, info)) {
    ++result_.stats.Checked;
    recordModelDirectory(entry.directory());
  }
  // Not an alternative to the step above: when a rule takes ".json", a configuration is tested
  // here as well and can count twice in Checked.
  if (signatureCandidate) testSignatures(entry, *info, ext);
}

void MagicWalk::recordModelDirectory(std::string_view dir) {
  std::optional<DirTotals> totals;
  for (const std::string& id : modelDirIds_) {
    // The key is recorded before the directory is summed up, so a second configuration found for
    // the same directory costs no second summary.
    if (!reported_.insert(id + "|" + std::string(dir)).second) continue;
    // Summed up for the first id that needs it and shared by the others.
    if (!totals) totals = DirSummary(std::string(dir), "", kModelDirFileLimit);
    result_.hits.push_back(MagicHit{id, std::string(dir), totals->Bytes});
  }
}

bool MagicWalk::anySignatureAllows(std::string_view ext) const {
  for (const SignatureRule& rule : signatureRules_) {
    if (extAllowed(rule.exts, ext)) return true;
  }
  return false;
}

// The header is read once, when the first rule that takes the file by size and extension
// needs it.
void MagicWalk::testSignatures(TreeEntry& entry, const platform::FileInfo& info,
                               std::string_view ext) {
  // Both tests need only metadata and come before the file is opened.
  if (info.size < smallestSignatureFile_ || IsPlaceholder(info)) return;
  std::optional<std::string> header;
  bool read = false;
  for (const SignatureRule& signature : signatureRules_) {
    if (info.size < signature.minBytes || !extAllowed(signature.exts, ext)) continue;
    // Later rules reuse the header, and Checked rises once per file however many rules look at it.
    if (!read) {
      read = true;
      ++result_.stats.Checked;
      header = readHeader(entry.path(), kMagicHeaderLength, &info);
      // The remaining rules would need the same header, so none of them is tried.
      if (!header) return;
    }
    const MagicRule& rule = *signature.rule;
    // Only the first 32 bytes are at hand, so a 4-byte signature can match at offset 28 at the
    // latest. A match does not end the loop: other rules may report the same file under their own
    // ids.
    if (!matchMagicAt(*header, rule.MagicHex, rule.Offset)) continue;
    if (reported_.insert(rule.ID + "|" + entry.path()).second) {
      result_.hits.push_back(MagicHit{rule.ID, entry.path(), info.size});
    }
  }
}

}  // namespace

MagicWalkResult WalkMagic(const std::vector<MagicRule>& rules,
                          const std::vector<std::string>& homes,
                          const std::vector<std::string>& excludes, std::chrono::nanoseconds budget,
                          const WalkSettings& settings) {
  // Taken before the rules are prepared and the roots planned, so that work counts toward the time
  // budget and the reported duration.
  const Clock::time_point start = Clock::now();
  if (rules.empty()) return {};
  MagicWalk walk(rules, excludes, budget, settings, start);
  for (const WalkRoot& root : planWalkRoots(rules, homes, platform::nativePathStyle())) {
    walk.walk(root);
  }
  return walk.finish();
}

}  // namespace tarnview::collectors
