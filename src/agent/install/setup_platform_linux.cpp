#include <string_view>

#include "agent/install/setup_platform.h"

namespace tarnview::agent {
namespace {

// The path as a shell reads it back: quoted only when it holds more than safe characters.
std::string shellWord(std::string_view path) {
  constexpr std::string_view kSafe =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./+:,@%=";
  if (!path.empty() && path.find_first_not_of(kSafe) == std::string_view::npos) {
    return std::string(path);
  }
  std::string quoted = "'";
  for (char c : path) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

// A terminal has no elevation prompt: the user starts the setup again through sudo.
bool startElevatedSetup(const std::string&) { return false; }

std::string elevationRefusedText(const std::string& executable) {
  return "Run this setup as root: sudo " + shellWord(executable);
}

void showSetupBox(const std::string&, bool) {}

}  // namespace tarnview::agent
