/*
 * Derives the Windows list from the system drive on the first call; later changes to SystemDrive
 * have no effect.
 */
#include "platform/files/system_directories.h"
#include "platform/processes/env.h"

namespace tarnview::platform {
namespace {

std::vector<std::string> build() {
  std::string drive = getEnv("SystemDrive").value_or("");
  if (drive.empty()) drive = "C:";
  std::vector<std::string> directories;
  for (const char* tail : {"\\Windows", "\\$Recycle.Bin", "\\System Volume Information",
                           "\\ProgramData\\Microsoft", "\\Program Files\\WindowsApps",
                           "\\Program Files\\Common Files", "\\Recovery", "\\PerfLogs"}) {
    // The tail brings its own leading backslash, so the drive must come without one: "C:" gives
    // C:\Windows.
    directories.push_back(drive + tail);
  }
  return directories;
}

}  // namespace

const std::vector<std::string>& systemDirectories() {
  static const std::vector<std::string> directories = build();
  return directories;
}

}  // namespace tarnview::platform
