#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tarnview::testsupport {

// A fresh directory for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      dir_ = base / ("tarnview-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(dir_)) break;
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::filesystem::path& dir() const { return dir_; }
  // The UTF-8 path of `name` inside the directory.
  std::string path(const std::string& name = "") const {
    const std::u8string text = (name.empty() ? dir_ : dir_ / utf8Path(name)).u8string();
    return std::string(text.begin(), text.end());
  }

  static std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace tarnview::testsupport
