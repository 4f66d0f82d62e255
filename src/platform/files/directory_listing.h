#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace tarnview::platform {

// Links are their own kind: on Windows that covers symbolic links, junctions and the other
// reparse points that stand for another name.
enum class FileKind { Directory, Regular, Link, Other };

struct FileInfo {
  FileKind kind = FileKind::Other;
  int64_t size = 0;
  uint32_t attributes = 0;  // Windows file attributes; always 0 elsewhere
  // Which file this is: device and inode, or volume serial number and file index; both 0
  // where the source does not tell (Linux listings, Windows stats and listings).
  uint64_t device = 0;
  uint64_t fileNumber = 0;
};

// The metadata of the path itself: a link is reported as a link, never followed.
base::Result<FileInfo> statNoFollow(const std::string& path);

// True when the path itself is a directory, not a link or junction to one. Any error gives
// false.
bool isPlainDirectory(const std::string& path);

// The entries of one directory without "." and "..", their names kept in one buffer so that
// listing a large tree costs few allocations.
class DirectoryListing {
 public:
  static constexpr std::size_t kAllEntries = static_cast<std::size_t>(-1);
  struct Entry {
    std::size_t nameOffset = 0;
    std::size_t nameLength = 0;
    // `kind` is always known; the rest of `info` only when `detailed` (Windows listings carry
    // sizes and attributes; elsewhere they cost a stat per entry).
    FileInfo info;
    bool detailed = false;
  };

  DirectoryListing() = default;
  // Keeps at most `maxEntries`, the first in byte order of the names, so that memory stays
  // bounded however many entries the directory holds: never more than twice that many are
  // held, and sortByName() leaves the rest out.
  explicit DirectoryListing(std::size_t maxEntries) : maxEntries_(maxEntries) {}

  void add(std::string_view name, const FileInfo& info, bool detailed);
  std::string_view name(const Entry& entry) const {
    return std::string_view(names_).substr(entry.nameOffset, entry.nameLength);
  }
  const std::vector<Entry>& entries() const { return entries_; }
  // Byte order of the names; only the first `maxEntries` stay.
  void sortByName();

  // False when reading failed part-way; the entries read until then are kept.
  bool complete() const { return complete_; }
  void markIncomplete() { complete_ = false; }
  // True when entries past `maxEntries` are left out.
  bool cut() const { return read_ > maxEntries_; }
  // Every entry read, kept or left out.
  std::size_t read() const { return read_; }

 private:
  void append(std::string_view name, const FileInfo& info, bool detailed);
  void keepFirst();

  std::string names_;
  std::string keptNames_;
  std::vector<Entry> entries_;
  std::size_t maxEntries_ = kAllEntries;
  std::size_t read_ = 0;
  bool complete_ = true;
  // Once entries were left out: the first name left out. No later name at or past it can be
  // among the first `maxEntries`, so such a name costs one comparison.
  std::optional<std::string> firstLeftOut_;
};

// Follows a link at `path` itself. Fails when the directory cannot be opened. At most
// `maxEntries` are kept, as DirectoryListing keeps them.
base::Result<DirectoryListing> listDirectory(
    const std::string& path, std::size_t maxEntries = DirectoryListing::kAllEntries);

}  // namespace tarnview::platform
