#pragma once

namespace tarnview::agent {

// When the service control manager started this process, runs it as the service "Tarnview"
// until the manager stops it and returns true; otherwise returns false at once.
bool maybeRunService();

}  // namespace tarnview::agent
