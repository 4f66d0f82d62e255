#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/files/open_file.h"

namespace tarnview::platform {

base::Result<std::string> readFile(const std::string& path);
// At most the first `limit` bytes of the file.
base::Result<std::string> readFilePrefix(const std::string& path, std::size_t limit);

// Creates the file or empties it in place, writes the bytes and gives it the permissions (Unix
// mode bits, also when it existed before with others).
base::Status writeFile(const std::string& path, std::string_view bytes, unsigned permissions);
// writeFile that returns only once the bytes are on the storage device, for files that are
// renamed into place later.
base::Status writeFileDurable(const std::string& path, std::string_view bytes,
                              unsigned permissions);

// What writeFile and writeFileDurable do once the file is open for Truncate: the permissions,
// the bytes, for a durable write the sync, and the close.
base::Status fillFile(File file, std::string_view bytes, unsigned permissions, bool durable);

// Writes the bytes to path + ".tmp" and renames that over `path`, so that readers see the old
// file or the new one, never part of one. On failure the temporary file is removed and the old
// file is left as it was.
base::Status writeFileAtomic(const std::string& path, std::string_view bytes, unsigned permissions);

// Creates or empties `destination` with mode 0755 and copies every byte of `source` into it. A
// destination left half-written by a failure is not removed.
base::Status copyFile(const std::string& source, const std::string& destination);

}  // namespace tarnview::platform
