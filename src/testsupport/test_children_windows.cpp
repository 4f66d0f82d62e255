/*
 * Describes the same children as directive lists for one fake tool, each directive followed by its
 * values in the order they are carried out.
 */
#include <string>

#include "testsupport/fake_tool.h"
#include "testsupport/test_children.h"

namespace tarnview::testsupport {
namespace {

TestCommand fakeTool(std::vector<std::string> directives) {
  return {testsupport::fakeToolPath(), std::move(directives)};
}

}  // namespace

TestCommand printingBytes(std::size_t count) {
  return fakeTool({"print-bytes", std::to_string(count)});
}

TestCommand printingThenExiting(const std::string& text, int exitCode) {
  return fakeTool({"print", text, "exit", std::to_string(exitCode)});
}

TestCommand sleeping(int seconds) { return fakeTool({"sleep", std::to_string(seconds)}); }

TestCommand printingVariable(const std::string& name) { return fakeTool({"print-env", name}); }

TestCommand exitingWhileGrandchildHoldsOutput(const std::string& text, int grandchildSeconds) {
  // The number after spawn is how many of the following arguments go to the grandchild, here sleep
  // and its seconds.
  return fakeTool({"print", text, "spawn", "2", "sleep", std::to_string(grandchildSeconds)});
}

TestCommand exitingBeforeGrandchildWritesLate() {
  // The 4 covers "sleep 1 print late"; "print early" lies beyond it and stays with the child
  // itself.
  return fakeTool({"spawn", "4", "sleep", "1", "print", "late", "print", "early"});
}

}  // namespace tarnview::testsupport
