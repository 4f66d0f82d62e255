#include "agent/scan_command.h"

#include <chrono>
#include <memory>

#include "agent/command_config.h"
#include "agent/report.h"
#include "agent/system_inventory.h"
#include "agent/version.h"
#include "agent/walk_progress_line.h"
#include "base/json/json_writer.h"
#include "base/text/terminal_text.h"
#include "base/option_parser.h"
#include "base/time/duration_text.h"
#include "collectors/host/sys_info_collector.h"
#include "collectors/host/sys_info_json.h"
#include "platform/network/http_client.h"
#include "rules/evaluate.h"
#include "rules/rule_store.h"

namespace tarnview::agent {
namespace {

constexpr std::chrono::minutes kScanWalkBudget{10};

std::string banner(const rules::LoadedPack& loaded, bool full) {
  return "tarnview " + std::string(agentVersion) + ": rule pack " +
         base::terminalText(loaded.pack.Version) + " (" + loaded.source + "), " + std::to_string(loaded.pack.Rules.size()) + " rules, " +
         (full ? "full" : "fast") + " scan\n";
}

// {"duration", "report", "system"}: the members of the outer object in sorted order.
std::string scanDocument(const rules::ScanResult& result, const rules::Pack& pack,
                         const collectors::SysInfo& sys) {
  base::json::Writer writer(base::json::Style::Indented);
  writer.beginObject();
  writer.key("duration").string(base::formatDuration(result.Duration));
  writer.key("report");
  base::json::writeAsRead(writer, buildReport(result, pack.Version, sys));
  writer.key("system");
  collectors::writeSysInfo(writer, sys);
  writer.endObject();
  base::Result<std::string> text = writer.finish();
  // Everything written above is well-formed by construction.
  return text ? *text + "\n" : "";
}

}  // namespace

std::expected<ScanOptions, int> parseScanOptions(std::span<const std::string> args,
                                                 std::ostream& err) {
  ScanOptions options;
  base::OptionSet set("scan");
  set.addBool("full", options.full, "include the disk walk for model files");
  base::ParseResult parsed = set.parse(args, err);
  if (parsed.outcome != base::ParseOutcome::ok) return std::unexpected(parsed.exitCode());
  return options;
}

base::Status cmdScan(bool full, const CommandStreams& streams) {
  // A scan nearly always probes some loopback listener over HTTP; the client loads meanwhile.
  const std::jthread preparing = platform::prepareHttpClient();
  const base::Result<config::Config> loaded = loadCommandConfig();
  if (!loaded) return base::fail(loaded.error());
  const config::Config& cfg = *loaded;

  const rules::LoadedPack pack = rules::Load(cfg.StateDir);
  const collectors::SysInfo sys = collectors::CollectSysInfo();
  streams.err << banner(pack, full) << std::flush;

  rules::EvalOptions options;
  options.Full = full;
  options.ExcludePaths = cfg.ExcludePaths;
  options.DisableFileScan = cfg.FileScanDisabled();
  options.WalkBudget = kScanWalkBudget;
  // Only a person at a terminal sees the walk's progress; files and pipes get today's output.
  std::unique_ptr<WalkProgressLine> progress;
  if (full && streams.errTerminalColumns) {
    progress = std::make_unique<WalkProgressLine>(streams.err, *streams.errTerminalColumns);
  }
  options.Logf = [&streams, &progress](const std::string& line) {
    if (progress) progress->erase();
    streams.err << line << '\n' << std::flush;
  };
  SystemInventory inventory(progress.get());
  const rules::ScanResult result =
      rules::Evaluate(pack.pack, options, sys, rules::EvalEnvironment{inventory});
  if (progress) progress->erase();

  streams.out << scanDocument(result, pack.pack, sys) << std::flush;
  return {};
}

}  // namespace tarnview::agent
