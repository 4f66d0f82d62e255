// The real executable scanning homes whose users planted pipes and device links where the
// agent reads files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/mebibytes.h"
#include "platform/files/whole_file.h"
#include "testsupport/agent_sandbox.h"
#include "testsupport/file_tree.h"
#include "testsupport/scan_document.h"

namespace tarnview {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

constexpr const char* kPack = R"({"version": "hostile-1", "rules": [
  {"id": "t.config", "name": "Local endpoint configured", "category": "client",
   "confidence": "likely", "scan": "fast",
   "match": {"type": "file_contains", "paths": ["~/.continue/config.json"],
             "substrings": ["localhost:11434"]}},
  {"id": "t.app", "name": "Desktop application", "category": "app", "confidence": "likely",
   "scan": "fast", "match": {"type": "installed_app", "display_names": ["LM Studio"]}},
  {"id": "t.gguf", "name": "GGUF file", "category": "model_files", "confidence": "likely",
   "scan": "full",
   "match": {"type": "file_magic", "magic_hex": "0000000000000000", "exts": [".gguf"],
             "roots": ["~"], "max_depth": 5}}
]})";

// What the scan wrote (standard error, then its document), or why it did not end in time.
std::string scanWithin(const testsupport::AgentSandbox& sandbox, std::chrono::seconds limit) {
  // Both output streams share this file, so the caller has to separate the log lines from the
  // document.
  const std::string output = sandbox.scratch("output.txt");
  auto scan = sandbox.start({"scan", "--full"}, output);
  if (!scan) return "not started: " + scan.error().text();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls so that a stalled scan fails the test with a message; waiting for its exit could hang
  // the whole test run.
  while ((*scan)->running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  // Asks again instead of comparing times, so a scan that ended during the last sleep still counts
  // as finished.
  if ((*scan)->running()) {
    (void)(*scan)->stop(SIGKILL, 10s);
    // This text holds no line starting with a brace, so the caller's search for the document fails
    // and prints it.
    return "still scanning after " + std::to_string(limit.count()) + "s";
  }
  return platform::readFile(output).value_or("no output");
}

TEST(ScanHostileFilesEndToEnd, PipesAndDeviceLinksNeitherStallNorMatch) {
  testsupport::AgentSandbox sandbox;
  sandbox.installPack(kPack);
  const testsupport::FileTree home(sandbox.homeDir() + "/tester");
  // A valid entry beside the two traps shows that the agent goes on to read the rest of the
  // directory.
  home.file(".local/share/applications/lmstudio.desktop",
            "[Desktop Entry]\nType=Application\nName=LM Studio\n");
  home.dir(".continue");
  home.dir("models");
  // Opening a pipe for reading normally blocks until a writer comes, and none ever does here.
  ASSERT_EQ(::mkfifo(home.path(".local/share/applications/a.desktop").c_str(), 0644), 0);
  // /dev/zero has no end, so reading it as a whole file would never finish.
  ASSERT_EQ(::symlink("/dev/zero", home.path(".local/share/applications/z.desktop").c_str()), 0);
  ASSERT_EQ(::mkfifo(home.path(".continue/config.json").c_str(), 0644), 0);
  // /dev/zero has the header that the rule asks for.
  ASSERT_EQ(::symlink("/dev/zero", home.path("models/zero.gguf").c_str()), 0);
  // Sixteen zero bytes cover the eight that the rule's magic_hex asks for, so this regular file
  // must match where the link does not.
  home.file("models/real.gguf", std::string(16, '\0'));

  const std::string output = scanWithin(sandbox, 30s);
  // The document begins at the first line that starts with a brace. The newline kept in front of
  // it is whitespace to a JSON parser.
  const std::size_t document = output.find("\n{");
  ASSERT_NE(document, std::string::npos) << output;
  const auto found = testsupport::detectionsOf(testsupport::scanDocument(output.substr(document)));
  EXPECT_FALSE(found.contains("t.config"));
  ASSERT_TRUE(found.contains("t.app")) << output;
  EXPECT_THAT(found.at("t.app").evidence, ElementsAre("LM Studio  (user install)"));
  ASSERT_TRUE(found.contains("t.gguf")) << output;
  EXPECT_THAT(found.at("t.gguf").evidence, ElementsAre("/home/tester/models/real.gguf (16 B)"));
}

}  // namespace
}  // namespace tarnview
