// Times the credential mask over one line of N URLs with passwords, the case where every URL
// is followed by more text on the same line, against finding every "://" in the same text (the
// least any mask must do), and prints both per call.
#include <chrono>
#include <cstdio>
#include <string>

#include "base/text/credential_mask.h"

namespace {

std::string lineOfUrls(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "https://u:secret@h" + std::to_string(i) + "/ ";
  return text;
}

std::size_t countSchemeEnds(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
    ++count;
  }
  return count;
}

// Seconds per call of `work`, over as many calls as fit in a fifth of a second (one at least).
template <typename Work>
double secondsPerCall(const Work& work) {
  int calls = 0;
  std::size_t sink = 0;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> elapsed{};
  do {
    sink += work();
    ++calls;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < 0.2);
  if (sink == 0) std::printf("(empty output)\n");
  return elapsed.count() / calls;
}

}  // namespace

int main() {
  std::printf(
      "| URLs on one line | bytes | mask per call | find per call | mask / find | mask ns per byte "
      "|\n");
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  for (const int count : {10, 100, 1000, 10000}) {
    const std::string text = lineOfUrls(count);
    const double mask =
        secondsPerCall([&] { return tarnview::base::maskCredentials(text).size(); });
    const double find = secondsPerCall([&] { return countSchemeEnds(text); });
    std::printf("| %d | %zu | %.1f us | %.1f us | %.0f | %.2f |\n", count, text.size(), mask * 1e6,
                find * 1e6, mask / find, mask * 1e9 / static_cast<double>(text.size()));
  }
}
