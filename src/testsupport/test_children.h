#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Child programs for the runner's tests: shell scripts on Linux, the fake tool on Windows.
namespace tarnview::testsupport {

struct TestCommand {
  std::string executable;
  std::vector<std::string> arguments;
};

// The first count bytes of the line "0123456789\n" repeated.
inline std::string patternBytes(std::size_t count) {
  const std::string line = "0123456789\n";
  std::string bytes;
  bytes.reserve(count + line.size());
  while (bytes.size() < count) bytes += line;
  bytes.resize(count);
  return bytes;
}

// Writes patternBytes(count).
TestCommand printingBytes(std::size_t count);
// Writes text and exits with exitCode.
TestCommand printingThenExiting(const std::string& text, int exitCode);
TestCommand sleeping(int seconds);
// Writes the variable's value, or "<unset>".
TestCommand printingVariable(const std::string& name);
// Writes text and exits at once, leaving a grandchild that holds the output for some seconds.
TestCommand exitingWhileGrandchildHoldsOutput(const std::string& text, int grandchildSeconds);
// Writes "early" and exits; a grandchild writes "late" a second later.
TestCommand exitingBeforeGrandchildWritesLate();

}  // namespace tarnview::testsupport
