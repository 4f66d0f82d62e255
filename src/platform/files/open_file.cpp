/*
 * Moving hands the handle over and leaves kNone in the source, so the source's later close()
 * returns early and releases nothing twice.
 */
#include "platform/files/open_file.h"

#include <utility>

namespace tarnview::platform {

File::File(File&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNone)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)close();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

File::~File() { (void)close(); }

}  // namespace tarnview::platform
