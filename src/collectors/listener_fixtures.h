#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Captured tool output for the listener tests, in tests/fixtures/listeners.
namespace tarnview::collectors::testing {

inline std::string listenerFixture(const std::string& name) {
  std::ifstream in(std::string(TARNVIEW_SOURCE_DIR) + "/tests/fixtures/listeners/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarnview::collectors::testing
