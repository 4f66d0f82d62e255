/*
 * Reads, writes, renames and removes whole files by splitting a full path into its directory and
 * its last element, opening the directory as a StateDirectory, and then acting on the bare name
 * through that object. The directory is opened afresh in each call and let go when the call
 * returns, so calls share no state here. The plain, durable and atomic writes meet in writeInto
 * and differ in the durable flag and the name they write to. A failing step ends the call with
 * that step's error.
 */
#include "platform/state_protection/state_files.h"

#include "platform/files/path.h"
#include "platform/files/whole_file.h"
#include "platform/state_protection/state_directory.h"

namespace tarnview::platform {
namespace {

std::string_view nameOf(const std::string& path) {
  return lastPathElement(nativePathStyle(), path);
}

base::Result<StateDirectory> directoryOfFile(const std::string& path) {
  return StateDirectory::open(directoryOf(path));
}

base::Status writeInto(const StateDirectory& directory, std::string_view name,
                       std::string_view bytes, unsigned permissions, bool durable) {
  base::Result<File> file = directory.openFile(name, OpenMode::Truncate, permissions);
  if (!file) return base::fail(file.error());
  return fillFile(std::move(*file), bytes, permissions, durable);
}

base::Status writeWhole(const std::string& path, std::string_view bytes, unsigned permissions,
                        bool durable) {
  base::Result<StateDirectory> directory = directoryOfFile(path);
  if (!directory) return base::fail(directory.error());
  return writeInto(*directory, nameOf(path), bytes, permissions, durable);
}

}  // namespace

base::Result<std::string> readStateFile(const std::string& path) {
  base::Result<StateDirectory> directory = directoryOfFile(path);
  if (!directory) return base::fail(directory.error());
  base::Result<File> file = directory->openFile(nameOf(path), OpenMode::Read);
  if (!file) return base::fail(file.error());
  return file->readAll();
}

base::Status writeStateFile(const std::string& path, std::string_view bytes, unsigned permissions) {
  return writeWhole(path, bytes, permissions, false);
}

base::Status writeStateFileDurable(const std::string& path, std::string_view bytes,
                                   unsigned permissions) {
  return writeWhole(path, bytes, permissions, true);
}

// For "state/config.json" this fills "config.json.tmp" and then renames it onto "config.json".
// Both names are resolved through the one open directory, so the rename stays inside it, and a
// failed write leaves the final name untouched.
base::Status writeStateFileAtomic(const std::string& path, std::string_view bytes,
                                  unsigned permissions) {
  base::Result<StateDirectory> directory = directoryOfFile(path);
  if (!directory) return base::fail(directory.error());
  // An owned string, since nameOf returns a view and the temporary name is built by appending to
  // it.
  const std::string name(nameOf(path));
  const std::string temporary = name + ".tmp";
  // On disk before the rename, or a crash could leave an empty file under the final name.
  base::Status status = writeInto(*directory, temporary, bytes, permissions, true);
  if (status) status = directory->rename(temporary, name);
  // The result of this cleanup is dropped so that the caller sees the error of the write or
  // rename. The temporary file may not even exist if opening it was what failed.
  if (!status) (void)directory->remove(temporary);
  return status;
}

base::Status renameStateFile(const std::string& from, const std::string& to) {
  // Tested before anything is opened, because a single StateDirectory serves both names below.
  if (directoryOf(from) != directoryOf(to)) {
    return base::fail("rename " + from + " " + to + ": not in one directory");
  }
  base::Result<StateDirectory> directory = directoryOfFile(to);
  if (!directory) return base::fail(directory.error());
  return directory->rename(nameOf(from), nameOf(to));
}

base::Status removeStateFile(const std::string& path) {
  base::Result<StateDirectory> directory = directoryOfFile(path);
  if (!directory) return base::fail(directory.error());
  return directory->remove(nameOf(path));
}

}  // namespace tarnview::platform
