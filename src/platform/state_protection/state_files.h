#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// Whole files of the agent's own (config, identity, key, rules, status), each given by its full
// path and reached through its directory as a StateDirectory: no link at the directory's name
// or at the file's is followed, and a file or directory of an untrusted owner is refused. The
// writes are those of whole_file.h.
namespace tarnview::platform {

base::Result<std::string> readStateFile(const std::string& path);
base::Status writeStateFile(const std::string& path, std::string_view bytes, unsigned permissions);
base::Status writeStateFileDurable(const std::string& path, std::string_view bytes,
                                   unsigned permissions);
base::Status writeStateFileAtomic(const std::string& path, std::string_view bytes,
                                  unsigned permissions);
// Moves `from` onto `to`, which are in the same directory.
base::Status renameStateFile(const std::string& from, const std::string& to);
base::Status removeStateFile(const std::string& path);

}  // namespace tarnview::platform
