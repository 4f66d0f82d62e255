#include "collectors/disk/model_config.h"

#include <string_view>

#include "platform/files/user_file.h"

namespace tarnview::collectors {
namespace {

constexpr int64_t kMinConfigSize = 20;
constexpr int64_t kMaxConfigSize = 64 * 1024;

}  // namespace

bool isModelConfig(const std::string& path, int64_t size, const platform::FileInfo* seen) {
  if (size < kMinConfigSize || size > kMaxConfigSize) return false;
  // Never more than the limit, even when the file grew since its size was taken.
  const auto text = platform::readUserFilePrefix(path, kMaxConfigSize, seen);
  if (!text) return false;
  const auto has = [&](std::string_view key) { return text->find(key) != std::string::npos; };
  return has("\"model_type\"") &&
         (has("\"architectures\"") || has("\"hidden_size\"") || has("\"num_hidden_layers\""));
}

}  // namespace tarnview::collectors
