#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/time/time_text.h"

namespace tarnview::agent {


// What the daemon last did, for the status command and the setup to read without asking it.
struct StatusRecord {
  std::string Version;
  std::string DeviceID;
  std::string ServerURL;
  std::string ConfigSource;
  std::string RulesVersion;
  base::TimePoint LastScan;
  std::string LastScanKind;
  bool LastReportOK = false;
  std::string LastError;  // left out of the file when empty
  std::string Confidence;
  std::int64_t OpenDetection = 0;
  base::TimePoint UpdatedAt;
};

// The file's content: members in the record's order, two-space indentation, no final line
// break.
std::string statusJson(const StatusRecord& status);

// Writes status.json in the state directory (mode 0640) with UpdatedAt set to now. Failures
// are ignored: the next cycle writes it again.
void writeStatus(const std::string& stateDir, StatusRecord status);

}  // namespace tarnview::agent
