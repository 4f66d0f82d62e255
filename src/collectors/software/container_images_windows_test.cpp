/*
 * Checks which container client DockerImages picks on Windows, and what it returns when the client
 * fails or none is installed. Each test installs fake tools and sets their answers before the
 * call.
 */
#include <gtest/gtest.h>

#include "collectors/software/container_images.h"
#include "testsupport/fake_tool.h"

namespace tarnview::collectors {
namespace {

constexpr char kDocker[] = R"(C:\Program Files\Docker\Docker\resources\bin\docker.exe)";
constexpr char kPodman[] = R"(C:\Program Files\RedHat\Podman\podman.exe)";

// The argument strings must match what containerImagesFrom passes, joined by spaces. The repeated
// image lets kListed show that duplicates are dropped.
void answerListings(testsupport::FakeTools& tools, const std::string& tool) {
  tools.respond(tool, "images --format {{.Repository}}:{{.Tag}}",
                "ollama/ollama:latest\r\n<none>:<none>\r\nollama/ollama:latest\r\n");
  tools.respond(tool, "ps --format {{.Image}}", "ollama/ollama\r\n");
}

const ContainerImages kListed{{"ollama/ollama:latest", "<none>:<none>"}, {"ollama/ollama"}};

TEST(DockerImagesWindows, DockerDesktopsClientComesFirst) {
  testsupport::FakeTools tools;
  tools.install(kDocker);
  tools.install(kPodman);
  answerListings(tools, "docker");
  // If Podman were run as well or instead, this name would turn up in the result and fail the
  // comparison.
  tools.respond("podman", "*", "podman/should-not-run:1\r\n");
  EXPECT_EQ(DockerImages({}), kListed);
}

TEST(DockerImagesWindows, PodmanWhenDockerIsAbsent) {
  testsupport::FakeTools tools;
  tools.install(kPodman);
  answerListings(tools, "podman");
  EXPECT_EQ(DockerImages({}), kListed);
}

TEST(DockerImagesWindows, EngineNotRunningListsNothing) {
  testsupport::FakeTools tools;
  tools.install(kDocker);
  // Exit code 1 fails both listings, so the error text must not be taken for an image name.
  tools.respond("docker", "*", "error during connect\r\n", 1);
  EXPECT_EQ(DockerImages({}), ContainerImages{});
}

TEST(DockerImagesWindows, NoClientListsNothing) { EXPECT_EQ(DockerImages({}), ContainerImages{}); }

}  // namespace
}  // namespace tarnview::collectors
