#pragma once

#include <string>
#include <string_view>

#include "platform/output/process_logger.h"

namespace tarnview::testsupport {

// Collects what the process logger writes while the object lives, then gives the logger back
// to standard error.
class CapturedLog {
 public:
  CapturedLog() {
    platform::processLogger().setOutput([this](std::string_view line) { text_ += line; });
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;
  ~CapturedLog() { platform::processLogger().setOutput(platform::standardErrorOutput()); }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace tarnview::testsupport
