#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/files/path.h"
#include "testsupport/temp_dir.h"

namespace tarnview::testsupport {

// Builds fixture trees inside a TempDir, or below another directory of the test's. Relative paths
// are written with "/" and turned into the system's own spelling, so expected paths read the same
// on every build.
class FileTree {
 public:
  explicit FileTree(const TempDir& temp) : root_(temp.path()) {}
  explicit FileTree(std::string root) : root_(std::move(root)) {}

  // The full path of `relative`, with the system's separators.
  std::string path(std::string relative = "") const {
    std::string full = root_;
    if (relative.empty()) return full;
    std::replace(relative.begin(), relative.end(), '/', pathSeparator(platform::nativePathStyle()));
    return full + pathSeparator(platform::nativePathStyle()) + relative;
  }

  void dir(const std::string& relative) const {
    std::filesystem::create_directories(TempDir::utf8Path(path(relative)));
  }

  void file(const std::string& relative, std::string_view bytes = "") const {
    const auto full = TempDir::utf8Path(path(relative));
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // A file of `size` bytes that begins with `head`; the rest is a hole, so that the large
  // files of model fixtures cost no disk space.
  void sparseFile(const std::string& relative, std::string_view head, std::uintmax_t size) const {
    file(relative, head);
    std::filesystem::resize_file(TempDir::utf8Path(path(relative)), size);
  }

  // False where the system refuses links (Windows without the privilege).
  bool link(const std::string& target, const std::string& relative) const {
    std::error_code error;
    const auto from = TempDir::utf8Path(path(target));
    const auto at = TempDir::utf8Path(path(relative));
    if (std::filesystem::is_directory(from)) {
      std::filesystem::create_directory_symlink(from, at, error);
    } else {
      std::filesystem::create_symlink(from, at, error);
    }
    return !error;
  }

 private:
  std::string root_;
};

}  // namespace tarnview::testsupport
