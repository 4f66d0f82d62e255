/*
 * Writes one line naming the command and returns 1.
 */
#include "agent/unbuilt_command.h"

namespace tarnview::agent {

int reportUnbuilt(std::string_view command, std::ostream& err) {
  err << "tarnview: " << command << " is not available in this build yet\n";
  return 1;
}

}  // namespace tarnview::agent
