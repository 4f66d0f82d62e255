/*
 * Describes child programs as /bin/sh scripts or a plain sleep, with each varying value passed as
 * an operand so that the shell never parses it as script text.
 */
#include <string>

#include "testsupport/test_children.h"

namespace tarnview::testsupport {
namespace {

// The script gets its operands as $1, $2, ...
TestCommand shell(const std::string& script, std::vector<std::string> operands = {}) {
  // The word after a -c script becomes $0, so "sh" fills that place and the first operand lands in
  // $1.
  std::vector<std::string> arguments{"-c", script, "sh"};
  arguments.insert(arguments.end(), operands.begin(), operands.end());
  return {"/bin/sh", arguments};
}

}  // namespace

TestCommand printingBytes(std::size_t count) {
  // yes never stops by itself; it ends when head has its count and closes the pipe.
  return shell("yes 0123456789 | head -c \"$1\"", {std::to_string(count)});
}

TestCommand printingThenExiting(const std::string& text, int exitCode) {
  return shell("printf '%s' \"$1\"; exit \"$2\"", {text, std::to_string(exitCode)});
}

TestCommand sleeping(int seconds) { return {"/bin/sleep", {std::to_string(seconds)}}; }

TestCommand printingVariable(const std::string& name) {
  return shell("printenv \"$1\" || printf '<unset>'", {name});
}

TestCommand exitingWhileGrandchildHoldsOutput(const std::string& text, int grandchildSeconds) {
  // The & lets the shell exit at once while sleep keeps the inherited output open.
  return shell("printf '%s' \"$1\"; sleep \"$2\" &", {text, std::to_string(grandchildSeconds)});
}

TestCommand exitingBeforeGrandchildWritesLate() {
  return shell("(sleep 1; printf late) & printf early");
}

}  // namespace tarnview::testsupport
