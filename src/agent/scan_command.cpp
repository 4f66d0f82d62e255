#include "agent/scan_command.h"

#include "agent/unbuilt_command.h"
#include "base/option_parser.h"

namespace tarnview::agent {

std::expected<ScanOptions, int> parseScanOptions(std::span<const std::string> args,
                                                 std::ostream& err) {
  ScanOptions options;
  base::OptionSet set("scan");
  set.addBool("full", options.full, "include the disk walk for model files");
  base::ParseResult parsed = set.parse(args, err);
  if (parsed.outcome != base::ParseOutcome::ok) return std::unexpected(parsed.exitCode());
  return options;
}

int scanCommand(std::span<const std::string> args, const CommandStreams& streams) {
  std::expected<ScanOptions, int> options = parseScanOptions(args, streams.err);
  if (!options) return options.error();
  return reportUnbuilt("scan", streams.err);
}

}  // namespace tarnview::agent
