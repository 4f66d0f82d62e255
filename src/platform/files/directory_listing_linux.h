#pragma once

#include <sys/stat.h>

#include "platform/files/directory_listing.h"

namespace tarnview::platform {

// Kind, size and identity from a stat, lstat or fstat.
FileInfo fileInfoOfStat(const struct stat& st);

// The entries of the open directory `dirFd`, read from its current position to the end; at
// most `maxEntries` are kept, the first in byte order of the names.
DirectoryListing readDirectoryEntries(int dirFd,
                                      std::size_t maxEntries = DirectoryListing::kAllEntries);

}  // namespace tarnview::platform
