// The real executable scanning a machine of the test's own, with a pack of the test's own.
#include <gtest/gtest.h>

#include <algorithm>

#include "testsupport/agent_sandbox.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/scan_document.h"

namespace tarnview {
namespace {

// The rule names no port: "listening" makes the agent try the ports open on the machine, among
// them the one the test server got. The scan runs without --full, which the rule's "fast" allows.
TEST(ScanEndToEnd, ListeningModeFindsALoopbackApi) {
  auto server = testsupport::startModelsApi();
  ASSERT_TRUE(server.has_value()) << server.error().text();
  testsupport::AgentSandbox sandbox;
  sandbox.installPack(R"({"version": "test-1", "rules": [
    {"id": "test.openai_api", "name": "OpenAI-compatible API", "category": "serving",
     "confidence": "confirmed", "scan": "fast",
     "match": {"type": "http", "ports": "listening", "path": "/v1/models",
               "body_contains": "\"object\":\"list\""}}]})");

  const nlohmann::json document = testsupport::scanInSandbox(
      sandbox, "tarnview 0.4.5: rule pack test-1 (cache), 1 rules, fast scan\n");
  // The evidence quotes the searched text and escapes its inner quotes, so it reads
  // "\"object\":\"list\"" there; the C++ literal escapes that once more.
  const std::string line = "127.0.0.1:" + std::to_string((*server)->port()) +
                           "/v1/models responded 200 and matched \"\\\"object\\\":\\\"list\\\"\"";
  const auto detections = testsupport::detectionsOf(document);
  ASSERT_TRUE(detections.contains("test.openai_api")) << document.dump();
  // Other listening ports may add lines of their own, so just this line is counted, and it must
  // appear exactly once.
  EXPECT_EQ(std::ranges::count(detections.at("test.openai_api").evidence, line), 1)
      << document.dump();
}

}  // namespace
}  // namespace tarnview
