/*
 * Checks an opened file against what was expected of its path, and offers a one-call read of its
 * first bytes on top of UserFile.
 */
#include "platform/files/user_file.h"

namespace tarnview::platform {

base::Status UserFile::verify(const std::string& path, const FileInfo& opened,
                              const FileInfo* seen) {
  if (opened.kind != FileKind::Regular) {
    return base::fail("open " + path + ": not a regular file");
  }
  // A file swapped in after the earlier look could be one that look would have refused.
  const bool identityKnown = seen != nullptr && seen->fileNumber != 0 && opened.fileNumber != 0;
  // A file number of 0 on either side means the identity is unknown, and the comparison is
  // skipped. Device and number are compared together because file numbers can repeat across
  // devices.
  if (identityKnown && (seen->device != opened.device || seen->fileNumber != opened.fileNumber)) {
    return base::fail("open " + path + ": replaced since it was listed");
  }
  return {};
}

base::Result<std::string> readUserFilePrefix(const std::string& path, std::size_t limit,
                                             const FileInfo* seen) {
  base::Result<UserFile> file = UserFile::open(path, seen);
  if (!file) return base::fail(file.error());
  return file->readUpTo(limit);
}

}  // namespace tarnview::platform
