#pragma once

#include <cstdint>
#include <string>

namespace tarnview::collectors {

// Whether a "config.json" of `size` bytes describes a Hugging Face style model: between 20
// bytes and 64 KiB, with "model_type" and one of "architectures", "hidden_size" or
// "num_hidden_layers" as quoted keys.
bool isModelConfig(const std::string& path, int64_t size);

}  // namespace tarnview::collectors
