#pragma once

#include <functional>
#include <string>

// Unix tools run from Windows tests under Wine, for what Wine cannot do itself (make a Unix link,
// give a file to another Unix user).
namespace tarnview::testsupport {

// The Unix name of a path under Wine, whose last element need not exist yet; "" elsewhere.
std::string unixPathOf(const std::string& path);

// Starts a Unix tool under Wine (such as Z:\bin\ln) and waits until `done` holds, as Wine cannot
// wait on a Unix process; false when it cannot start or `done` never holds.
bool runUnixTool(const wchar_t* tool, const std::string& arguments,
                 const std::function<bool()>& done);

}  // namespace tarnview::testsupport
