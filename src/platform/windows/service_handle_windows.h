#pragma once

#include <windows.h>

#include <utility>

namespace tarnview::platform {

// Owns a handle to the service control manager or to one service and closes it once.
class ServiceHandle {
 public:
  ServiceHandle() = default;
  explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ServiceHandle(ServiceHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ServiceHandle& operator=(ServiceHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  ~ServiceHandle() { reset(); }

  bool valid() const { return handle_ != nullptr; }
  SC_HANDLE get() const { return handle_; }
  void reset(SC_HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseServiceHandle(handle_);
    handle_ = handle;
  }

 private:
  SC_HANDLE handle_ = nullptr;
};

}  // namespace tarnview::platform
