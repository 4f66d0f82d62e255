#include "agent/logging_setup.h"

#include "platform/files/directory_creation.h"
#include "platform/files/directory_listing.h"
#include "platform/files/open_file.h"
#include "platform/files/path.h"
#include "platform/output/process_logger.h"

namespace tarnview::agent {
namespace {

// Keeps one previous generation; a failed rotation leaves the file to be appended to.
void rotateIfLarge(const std::string& path) {
  base::Result<platform::FileInfo> info = platform::statNoFollow(path);
  if (info && info->kind == platform::FileKind::Regular && info->size > kLogRotationBytes) {
    (void)platform::renameReplacing(path, path + ".1");
  }
}

}  // namespace

bool setupLoggingIn(base::Logger& logger, base::Logger::Output fallback,
                    const std::string& logDir) {
  (void)platform::createDirectories(logDir, 0755);
  const std::string path = platform::joinPath(logDir, "agent.log");
  rotateIfLarge(path);
  base::Result<platform::File> file = platform::File::open(path, platform::OpenMode::Append, 0640);
  if (!file) {
    logger.setOutput(std::move(fallback));
    return false;
  }
  (void)file->setPermissions(0640);
  logger.setOutput(platform::fileOutput(std::move(*file)));
  logger.setUTC(true);
  return true;
}

bool setupLogging(const config::Config& config) {
  return setupLoggingIn(platform::processLogger(), platform::standardErrorOutput(), config.LogDir);
}

}  // namespace tarnview::agent
