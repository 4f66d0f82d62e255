#pragma once

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "collectors/network/listener.h"
#include "testsupport/source_tree.h"

namespace tarnview::collectors {

// How test failures show a listener.
inline void PrintTo(const Listener& listener, std::ostream* out) {
  *out << "{" << listener.Port << ", " << listener.PID << ", \"" << listener.Proc << "\", \""
       << listener.Addr << "\"}";
}

}  // namespace tarnview::collectors

// Captured tool output for the listener tests, in tests/fixtures/listeners.
namespace tarnview::testsupport {

inline std::string listenerFixture(const std::string& name) {
  std::ifstream in(sourcePath("tests/fixtures/listeners/") + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tarnview::testsupport
