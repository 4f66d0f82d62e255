#include <gtest/gtest.h>

#include "collectors/software/container_images.h"
#include "platform/files/whole_file.h"
#include "testsupport/temp_dir.h"

namespace tarnview::collectors {
namespace {

// A client that logs its arguments and answers "images" and "ps" as the script says.
std::string writeClient(const testsupport::TempDir& dir, const std::string& images,
                        const std::string& ps) {
  const std::string path = dir.path("docker");
  const std::string script = "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + dir.path("args") +
                             "'\necho >> '" + dir.path("args") + "'\ncase \"$1\" in\n images) " +
                             images + " ;;\n ps) " + ps + " ;;\nesac\n";
  EXPECT_TRUE(platform::writeFile(path, script, 0755));
  return path;
}

TEST(ContainerImagesFrom, RunsBothListingsAndKeepsEachNameOnce) {
  testsupport::TempDir dir;
  const std::string client =
      writeClient(dir, "printf 'ollama/ollama:latest\\n<none>:<none>\\nollama/ollama:latest\\n'",
                  "printf 'ollama/ollama\\nollama/ollama\\nredis:7\\n'");
  const ContainerImages found = containerImagesFrom(client);
  EXPECT_EQ(found.images, (std::vector<std::string>{"ollama/ollama:latest", "<none>:<none>"}));
  EXPECT_EQ(found.running, (std::vector<std::string>{"ollama/ollama", "redis:7"}));
  EXPECT_EQ(platform::readFile(dir.path("args")).value_or(""),
            "images|--format|{{.Repository}}:{{.Tag}}|\nps|--format|{{.Image}}|\n");
}

TEST(ContainerImagesFrom, FailedListingLosesOnlyItsOwnLines) {
  testsupport::TempDir dir;
  const std::string client =
      writeClient(dir, "printf 'ollama/ollama:latest\\n'",
                  "printf 'half written\\n'; echo 'engine not running' >&2; exit 1");
  EXPECT_EQ(containerImagesFrom(client), (ContainerImages{{"ollama/ollama:latest"}, {}}));
  EXPECT_EQ(containerImagesFrom(dir.path("missing")), ContainerImages{});
}

// A hung engine costs the one shared time limit, not one per listing, and gives no names.
TEST(ContainerImagesFrom, HungClientEndsAtTheSharedTimeLimit) {
  testsupport::TempDir dir;
  const std::string client =
      writeClient(dir, "printf 'ollama/ollama:latest\\n'; sleep 30", "sleep 30");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(containerImagesFrom(client, std::chrono::seconds(1)), ContainerImages{});
  // One limit for both: well under the two seconds that a limit per listing would take.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1800));
}

}  // namespace
}  // namespace tarnview::collectors
