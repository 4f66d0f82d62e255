#include <filesystem>

#include "testsupport/directory_links.h"

namespace tarnview::testsupport {

// The test's temporary tree removes Linux links as links.
DirectoryLinks::~DirectoryLinks() = default;

bool DirectoryLinks::make(const std::string& target, const std::string& link) {
  std::error_code error;
  std::filesystem::create_directory_symlink(target, link, error);
  return !error;
}

}  // namespace tarnview::testsupport
