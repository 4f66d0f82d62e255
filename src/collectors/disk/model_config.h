#pragma once

#include <cstdint>
#include <string>

#include "platform/files/directory_listing.h"

namespace tarnview::collectors {

// Whether a "config.json" of `size` bytes describes a Hugging Face style model: between 20
// bytes and 64 KiB, with "model_type" and one of "architectures", "hidden_size" or
// "num_hidden_layers" as quoted keys. `seen` is what the walk saw at the path, if anything: a
// file other than that one is not read.
bool isModelConfig(const std::string& path, int64_t size, const platform::FileInfo* seen = nullptr);

}  // namespace tarnview::collectors
