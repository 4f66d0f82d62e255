#pragma once

#include <string>

// What the setup needs from the operating system beyond installing: administrative rights and
// a way to tell the user the outcome.
namespace tarnview::agent {

// Starts the executable again with administrative rights and the arguments "setup" and
// "--elevated" (kElevatedSetupMarker), without
// waiting for it; false when the user refused or the system cannot do it from here. Windows
// asks through its elevation prompt; Linux has no such prompt and always answers false.
bool startElevatedSetup(const std::string& executable);

// What the setup tells a user who did not give it administrative rights.
std::string elevationRefusedText(const std::string& executable);

// Shows the text in a message box of the error or the information kind and returns once the
// user has closed it; nothing where the system has no message boxes (Linux).
void showSetupBox(const std::string& text, bool error);

}  // namespace tarnview::agent
