#pragma once

#include <string>
#include <vector>

namespace tarnview::platform {

// The arguments after the program name, as UTF-8. On Windows they come from the process's UTF-16
// command line, since argv there is in the ANSI code page and loses other characters.
std::vector<std::string> commandArguments(int argc, char** argv);

// Standard output and error pass bytes unchanged; on Windows "\n" would otherwise become "\r\n".
void useBinaryStandardStreams();

// On Windows, std::cout and std::cerr write to a console, when theirs is one, as UTF-16 text, so
// that UTF-8 shows right whatever the console's code page; redirected, they keep writing the
// bytes. Call before anything is written.
void writeConsolesAsText();

}  // namespace tarnview::platform
