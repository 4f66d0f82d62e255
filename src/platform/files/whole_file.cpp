/*
 * Reads and writes complete files through File and hands failures back as values. The plain and
 * durable writers meet in writeWhole, which opens for Truncate and passes the open file to
 * fillFile; they differ only in whether a sync comes before the close. The atomic writer takes the
 * durable route to a sibling name and then renames, while the copy is a full read followed by a
 * plain write.
 */
#include "platform/files/whole_file.h"

#include "platform/files/open_file.h"

namespace tarnview::platform {
namespace {

base::Status writeWhole(const std::string& path, std::string_view bytes, unsigned permissions,
                        bool durable) {
  auto file = File::open(path, OpenMode::Truncate, permissions);
  if (!file) return base::fail(file.error());
  return fillFile(std::move(*file), bytes, permissions, durable);
}

}  // namespace

base::Status fillFile(File file, std::string_view bytes, unsigned permissions, bool durable) {
  // An existing file keeps its old permissions through open; these must not stay looser.
  if (auto set = file.setPermissions(permissions); !set) return set;
  if (auto written = file.writeAll(bytes); !written) return written;
  if (durable) {
    if (auto synced = file.sync(); !synced) return synced;
  }
  // The status of the close is the result, so an error reported only at that point still reaches
  // the caller.
  return file.close();
}

base::Result<std::string> readFile(const std::string& path) {
  auto file = File::open(path, OpenMode::Read);
  if (!file) return base::fail(file.error());
  return file->readAll();
}

base::Result<std::string> readFilePrefix(const std::string& path, std::size_t limit) {
  auto file = File::open(path, OpenMode::Read);
  if (!file) return base::fail(file.error());
  return file->readUpTo(limit);
}

base::Status writeFile(const std::string& path, std::string_view bytes, unsigned permissions) {
  return writeWhole(path, bytes, permissions, false);
}

base::Status writeFileDurable(const std::string& path, std::string_view bytes,
                              unsigned permissions) {
  return writeWhole(path, bytes, permissions, true);
}

base::Status writeFileAtomic(const std::string& path, std::string_view bytes,
                             unsigned permissions) {
  const std::string temporary = path + ".tmp";
  // The contents must be on disk before the rename, or a crash could leave an empty file
  // under the final name.
  base::Status status = writeWhole(temporary, bytes, permissions, true);
  if (status) status = renameReplacing(temporary, path);
  // Covers a failed write as well as a failed rename. The removal's own result is dropped so that
  // the caller gets the error that came first.
  if (!status) (void)removeFile(temporary);
  return status;
}

base::Status copyFile(const std::string& source, const std::string& destination) {
  // Holds the entire source in memory. A failed read returns before the destination is opened, so
  // an existing destination is then untouched.
  base::Result<std::string> bytes = readFile(source);
  if (!bytes) return base::fail(bytes.error());
  return writeFile(destination, *bytes, 0755);
}

}  // namespace tarnview::platform
