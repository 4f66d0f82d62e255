/*
 * Lists the modules loaded into processes within a time budget. The processes are put in order
 * with the listed runtimes first, and their ids go to the lister in a single call together with
 * the schedule that shares out the time. The paths that come back are joined with the process
 * names and sorted. Processes not reached or cut short are reported only in the log, so the result
 * alone doesn't show that it is incomplete.
 */
#include "collectors/process/loaded_libs.h"

#include <algorithm>
#include <map>

#include "base/unicode/unicode.h"
#include "base/unicode/utf8.h"
#include "collectors/process/process_ids_text.h"
#include "platform/output/process_logger.h"

namespace tarnview::collectors {
namespace {

bool isNameSeparator(char c) { return c == '-' || c == '.' || c == '_' || (c >= '0' && c <= '9'); }

// The processes of the listed runtimes first: they are the likeliest hosts, and a budget that
// runs out should leave out others.
std::vector<const Process*> inRuntimeOrder(const std::vector<Process>& processes,
                                           const std::vector<std::string>& prefixes) {
  // The pointers lead into the caller's vector, which must stay alive and unchanged while they are
  // used.
  std::vector<const Process*> ordered;
  ordered.reserve(processes.size());
  for (const Process& process : processes) ordered.push_back(&process);
  // A stable partition keeps the list order within both groups; a plain one could shuffle
  // processes of equal rank.
  std::stable_partition(ordered.begin(), ordered.end(), [&prefixes](const Process* process) {
    return nameHasAnyPrefix(process->Name, prefixes);
  });
  return ordered;
}

void logLeftOut(std::size_t lookedInto, std::size_t total, std::chrono::nanoseconds budget) {
  platform::processLogger().log(
      "loaded libraries: looked into " + std::to_string(lookedInto) + " of " +
      std::to_string(total) + " processes within " +
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count()) +
      " ms; the rest were left out");
}

void logCut(const std::vector<int64_t>& cut) {
  platform::processLogger().log(
      "loaded libraries: the modules of " + std::to_string(cut.size()) +
      " processes were cut at " + std::to_string(kModulesPerProcess) +
      " modules, the size of their memory map, their share of the time or a module list that "
      "leads back into itself; the rest of their modules were left out (process " +
      processIdsText(cut) + ")");
}

}  // namespace

// Compared code point by code point, without lower-cased copies: a scan asks this for every
// process and every name of every process rule.
bool nameHasPrefix(std::string_view name, std::string_view prefix) {
  std::size_t at = 0;
  for (std::size_t p = 0; p < prefix.size();) {
    // The name ended before the prefix did, as "pyth" does against "python".
    if (at == name.size()) return false;
    const base::utf8::Rune fromName = base::utf8::decode(name, at);
    const base::utf8::Rune fromPrefix = base::utf8::decode(prefix, p);
    if (base::unicode::toLower(fromName.value) != base::unicode::toLower(fromPrefix.value)) {
      return false;
    }
    // Each side advances by its own width, because the two cases of a letter can differ in their
    // UTF-8 length.
    at += fromName.width;
    p += fromPrefix.width;
  }
  if (at == name.size()) return true;
  const char32_t next = base::unicode::toLower(base::utf8::decode(name, at).value);
  // The range check must come before the cast: U+012D narrowed to a char would turn into "-" and
  // pass as a separator.
  return next < 0x80 && isNameSeparator(static_cast<char>(next));
}

bool nameHasAnyPrefix(std::string_view name, const std::vector<std::string>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [name](const std::string& prefix) { return nameHasPrefix(name, prefix); });
}

std::vector<LoadedLib> LoadedLibs(const std::vector<Process>& processes,
                                  const std::vector<std::string>& prefixes,
                                  std::chrono::nanoseconds budget, const ModuleLister& lister,
                                  const SteadyClock& clock) {
  // Returning here means the lister isn't called and no schedule is made for zero processes.
  if (processes.empty()) return {};
  const std::vector<const Process*> ordered = inRuntimeOrder(processes, prefixes);
  std::vector<int64_t> pids;
  // The views borrow the names held in processes. If an id occurs twice, emplace keeps the first
  // name in the runtime order.
  std::map<int64_t, std::string_view> names;
  for (const Process* process : ordered) {
    pids.push_back(process->PID);
    names.emplace(process->PID, process->Name);
  }
  LookSchedule schedule(budget, pids.size(), clock);
  const ModuleListing listing = lister(pids, schedule);
  // The two reports are independent: a process that was cut still counts as looked into.
  if (listing.lookedInto < pids.size()) logLeftOut(listing.lookedInto, pids.size(), budget);
  if (!listing.cut.empty()) logCut(listing.cut);
  std::vector<LoadedLib> libs;
  for (const auto& [pid, paths] : listing.modules) {
    const auto name = names.find(pid);
    // An id the lister returns without having been asked gets an empty name, and its modules are
    // still listed.
    const std::string proc = name == names.end() ? std::string() : std::string(name->second);
    for (const std::string& path : paths) libs.push_back({pid, proc, path});
  }
  std::sort(libs.begin(), libs.end(), [](const LoadedLib& a, const LoadedLib& b) {
    // Sorting by id and path hides the order in which processes were looked into, so the prefixes
    // affect the result only when something is left out.
    return a.PID != b.PID ? a.PID < b.PID : a.Path < b.Path;
  });
  return libs;
}

}  // namespace tarnview::collectors
