#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "config/config.h"

// config.json in the state directory.
namespace tarnview::config {

// The fields a config.json sets, onto an empty record. Member names match without regard to
// case, the later of repeated members wins, null leaves a field as it is, and a value of the
// wrong kind rejects the whole file.
base::Result<Config> decodeConfigFile(std::string_view text);

// The file as WriteConfigFile writes it: "enrollment_token", "group" and "server_url", always
// all three, indented, without a final line break.
base::Result<std::string> encodeConfigFile(const Config& config);

// Writes the file through a temporary file with mode 0600, creating missing directories above
// it with mode 0755. Every other member an existing file held is gone afterwards.
base::Status WriteConfigFile(const std::string& path, const Config& config);

}  // namespace tarnview::config
