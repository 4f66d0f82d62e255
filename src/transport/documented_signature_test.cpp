// The worked signing example of docs/console-protocol.md is what the agent itself sends for
// that key, time, path and body: Ed25519 signatures are deterministic.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "platform/files/whole_file.h"
#include "testsupport/source_tree.h"
#include "transport/device_key.h"
#include "transport/signed_request.h"

namespace tarnview::transport {
namespace {

// The "name   value" lines of the fenced block after the worked-example marker.
std::map<std::string, std::string> workedExample() {
  const std::string path = testsupport::sourcePath("docs/console-protocol.md");
  base::Result<std::string> text = platform::readFile(path);
  if (!text) {
    ADD_FAILURE() << path << ": " << text.error().text();
    return {};
  }
  // A missing marker gives npos, from which the next search also finds nothing, so one check after
  // the three searches is enough.
  const std::size_t marker = text->find("<!-- worked-example:");
  const std::size_t start = text->find("```text\n", marker);
  const std::size_t end = text->find("\n```", start + 1);
  if (marker == std::string::npos || start == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << path << " has no worked example";
    return {};
  }
  std::map<std::string, std::string> fields;
  // The block starts at the opening fence and keeps the line feed after it, because the pattern
  // needs one before each line, the first included. It stops before the line feed of the closing
  // fence.
  const std::string block = text->substr(start, end - start);
  // The name ends at the first run of two or more spaces, so it may hold single ones: "device seed
  // 9d61" gives "device seed" and "9d61".
  const std::regex line(R"(\n(.+?)  +([^\n]*))");
  for (auto it = std::sregex_iterator(block.begin(), block.end(), line);
       it != std::sregex_iterator(); ++it) {
    fields[(*it)[1].str()] = (*it)[2].str();
  }
  return fields;
}

TEST(DocumentedSignature, TheAgentSignsTheWorkedExampleAsDocumented) {
  std::map<std::string, std::string> example = workedExample();
  // A name absent from the example reads as an empty string, which is no seed, so a failed
  // workedExample stops the test at the assertion below.
  const std::optional<DeviceKey::Seed> seed = DeviceKey::seedOfKeyFile(example["device seed"]);
  ASSERT_TRUE(seed) << "device seed: " << example["device seed"];
  const DeviceKey key = DeviceKey::fromSeed(*seed);
  EXPECT_EQ(key.publicKeyBase64(), example["pubkey"]);
  EXPECT_EQ(sha256Hex(example["body"]), example["body SHA-256"]);
  EXPECT_EQ(key.signBase64(signingString(example["X-Timestamp"], example["method"], example["path"],
                                         example["body"])),
            example["X-Signature"]);
}

}  // namespace
}  // namespace tarnview::transport
