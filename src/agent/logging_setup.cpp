#include "agent/logging_setup.h"

#include "platform/files/path.h"
#include "platform/output/process_logger.h"
#include "platform/state_protection/state_directory.h"
#include "platform/state_protection/state_file_names.h"

namespace tarnview::agent {
namespace {

constexpr std::string_view kPreviousLogFileName = "agent.log.1";

// Keeps one previous generation; a failed rotation leaves the file to be appended to.
void rotateIfLarge(const platform::StateDirectory& logs) {
  base::Result<platform::FileInfo> info = logs.stat(platform::kLogFileName);
  if (info && info->kind == platform::FileKind::Regular && info->size > kLogRotationBytes) {
    (void)logs.rename(platform::kLogFileName, kPreviousLogFileName);
  }
}

// The log directory sits in the secured state directory and is reached only through it, made
// by the agent when missing and refused, like the state directory, when it is a link or not
// the agent's own.
base::Result<platform::File> openLogFile(const std::string& logDir) {
  base::Result<platform::StateDirectory> stateDir =
      platform::StateDirectory::open(platform::directoryOf(logDir));
  if (!stateDir) return base::fail(stateDir.error());
  base::Result<platform::StateDirectory> logs = stateDir->openOrMakeDirectory(
      platform::lastPathElement(platform::nativePathStyle(), logDir), 0755);
  if (!logs) return base::fail(logs.error());
  rotateIfLarge(*logs);
  base::Result<platform::File> file =
      logs->openFile(platform::kLogFileName, platform::OpenMode::Append, 0640);
  if (file) (void)file->setPermissions(0640);
  return file;
}

}  // namespace

bool setupLoggingIn(base::Logger& logger, base::Logger::Output fallback,
                    const std::string& logDir) {
  base::Result<platform::File> file = openLogFile(logDir);
  if (!file) {
    logger.setOutput(std::move(fallback));
    return false;
  }
  logger.setOutput(platform::fileOutput(std::move(*file)));
  logger.setUTC(true);
  return true;
}

bool setupLogging(const config::Config& config) {
  return setupLoggingIn(platform::processLogger(), platform::standardErrorOutput(), config.LogDir);
}

}  // namespace tarnview::agent
