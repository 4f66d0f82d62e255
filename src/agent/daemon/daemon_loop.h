#pragma once

#include <string>
#include <vector>

#include "agent/daemon/daemon_environment.h"
#include "base/error.h"
#include "base/one_shot_event.h"

namespace tarnview::agent {

// The agent's working life: enrols until that succeeds, then scans and reports on the
// console's cadence until the stop signal is set. Returns only once it has seen the stop
// signal in one of its waits; a start-up failure is the error, whose text is the fatal line
// (already ready to log, nothing logged yet).
base::Status runDaemon(DaemonEnvironment& env, const base::OneShotEvent& stop);

// runDaemon on this machine, logging startNotes after its start line; a start-up failure ends
// the process with its fatal line.
void runDaemonLoop(const base::OneShotEvent& stop, std::vector<std::string> startNotes = {});

}  // namespace tarnview::agent
