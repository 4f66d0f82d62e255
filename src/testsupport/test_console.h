#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json/json_value.h"

namespace tarnview::testsupport {

// tools/test_console.py running for one test, on a free loopback port, quiet, stopped when the
// object goes. Built into the test binary only, on Linux.
class TestConsole {
 public:
  // Starts the console with these options (see tools/README.md) and waits for its URL.
  static base::Result<std::unique_ptr<TestConsole>> start(const std::vector<std::string>& options);
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;
  ~TestConsole();

  // The base URL the console printed.
  const std::string& url() const { return url_; }

  // POST /_control with the JSON object (plain http only).
  base::Status control(const std::string& json) const;
  // The entries of GET /_control/log, oldest first (plain http only).
  base::Result<std::vector<base::json::Value>> log() const;

 private:
  TestConsole(int pid, std::string url) : pid_(pid), url_(std::move(url)) {}
  std::string root() const;

  int pid_;
  std::string url_;
};

// The rule pack and seed file the console serves by default in tests: the built-in pack signed
// with the test key.
std::vector<std::string> signedPackOptions();

}  // namespace tarnview::testsupport
