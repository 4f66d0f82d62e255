/*
 * Runs an outside tool to its end and turns the outcome into a CommandResult. runChild feeds each
 * chunk to a size-limited writer, and afterwards the kept bytes are trimmed and the child's end
 * becomes an optional error. Output and error are filled independently, so a failed tool's
 * messages survive.
 */
#include "platform/processes/command_runner.h"

#include "base/unicode/unicode.h"
#include "platform/processes/child_process.h"
#include "platform/processes/limited_writer.h"

namespace tarnview::platform {
namespace {

// How long the output may stay open after the child has ended.
constexpr std::chrono::seconds kOutputGrace{5};

// Nothing for exit code 0, a text for all other ends: code 3 gives "exit status 3".
std::optional<base::Error> errorOf(const platform::ChildEnd& end) {
  using Kind = platform::ChildEnd::Kind;
  switch (end.kind) {
    case Kind::Exited:
      if (end.code == 0) return std::nullopt;
      return base::Error("exit status " + std::to_string(end.code));
    case Kind::Signalled:
      return base::Error("killed by signal " + std::to_string(end.code));
    case Kind::KilledAtDeadline:
      return base::Error("killed at deadline");
  }
  return std::nullopt;
}

}  // namespace

CommandResult runEnv(Deadline deadline, const std::optional<std::vector<std::string>>& environment,
                     const std::string& executable, const std::vector<std::string>& arguments) {
  LimitedWriter output(kCommandOutputLimit);
  // The writer is captured by reference, which works because runChild returns only after its last
  // call to the sink.
  const base::Result<platform::ChildEnd> end =
      platform::runChild({executable, arguments, environment}, deadline, kOutputGrace,
                         [&output](std::string_view chunk) { output.write(chunk); });
  CommandResult result{std::string(base::unicode::trimSpace(output.bytes())), std::nullopt,
                       output.dropped()};
  // A child that could not be started or waited for has no ChildEnd, so runChild's own error is
  // passed on.
  result.error = end ? errorOf(*end) : end.error();
  return result;
}

CommandResult run(Deadline deadline, const std::string& executable,
                  const std::vector<std::string>& arguments) {
  return runEnv(deadline, std::nullopt, executable, arguments);
}

}  // namespace tarnview::platform
