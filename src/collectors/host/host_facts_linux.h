#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/login_records_linux.h"

// How the Linux system's own records become the machine's facts.
namespace tarnview::collectors {

// The architecture in the spelling reports use: x86_64 is "amd64", aarch64 "arm64", i386 to
// i686 "386", 32-bit ARM "arm"; other machine names as they are.
std::string goArch(std::string_view machine);

// The distribution's name from os-release text: PRETTY_NAME, else NAME and VERSION_ID.
std::string distributionName(std::string_view osRelease);

// The user at the machine's own screen: the first session on an X display (":0"), else the
// first on a virtual console ("tty1"); empty when nobody is logged in locally. Remote and
// pseudo-terminal sessions never count.
std::string consoleUserOf(const std::vector<platform::LoginRecord>& records);

}  // namespace tarnview::collectors
