#include "rules/http_matcher.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <system_error>
#include <thread>

#include "base/text/quote.h"

namespace tarnview::rules {
namespace {

constexpr std::size_t kMaxListeningPorts = 60;
constexpr int64_t kHighestReservedPort = 1023;
constexpr std::size_t kMaxConcurrentProbes = 8;

std::string without(std::string_view text, std::string_view removed) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (removed.find(c) == std::string_view::npos) kept += c;
  }
  return kept;
}

std::vector<int64_t> portsToProbe(const std::vector<collectors::Listener>& listeners,
                                  const Match& match) {
  auto [ports, listeningMode] = match.PortList();
  std::set<int64_t> listening;
  for (const collectors::Listener& listener : listeners) listening.insert(listener.Port);
  std::vector<int64_t> probe;
  if (!listeningMode) {
    for (int64_t port : ports) {
      if (listening.contains(port)) probe.push_back(port);
    }
    return probe;
  }
  const std::set<int64_t> excluded(match.ExcludePorts.begin(), match.ExcludePorts.end());
  for (int64_t port : listening) {  // ascending
    if (probe.size() == kMaxListeningPorts) break;
    if (port > kHighestReservedPort && !excluded.contains(port)) probe.push_back(port);
  }
  return probe;
}

// The evidence line for one port, or "" when it gave no matching answer.
std::string probeLine(collectors::HTTPProber& prober, int64_t port, const Match& match,
                      std::string_view needle) {
  const collectors::ProbeResult result = prober.Get(port, match.Path);
  if (!result || result->status >= 500) return {};
  if (without(result->body, " \n\t").find(needle) == std::string::npos) return {};
  return "127.0.0.1:" + std::to_string(port) + match.Path + " responded " +
         std::to_string(result->status) + " and matched " + base::quote(match.BodyContains);
}

// Runs task(i) for every index below count, at most kMaxConcurrentProbes at a time, and
// returns when all have run. A few workers take the indices in order rather than a thread
// per index, since an explicit port list has no length limit.
void runConcurrently(std::size_t count, const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) task(i);
  };
  std::vector<std::thread> workers;
  const std::size_t wanted = std::min(count, kMaxConcurrentProbes);
  for (std::size_t w = 0; w < wanted; ++w) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the workers already started take the rest
    }
  }
  if (workers.empty()) work();
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

std::vector<std::string> matchHTTP(const std::vector<collectors::Listener>& listeners,
                                   collectors::HTTPProber& prober, const Match& match) {
  const std::vector<int64_t> ports = portsToProbe(listeners, match);
  const std::string needle = without(match.BodyContains, " \n");
  // One slot per probe, each written by its own task only.
  std::vector<std::string> slots(ports.size());
  runConcurrently(ports.size(),
                  [&](std::size_t i) { slots[i] = probeLine(prober, ports[i], match, needle); });
  std::vector<std::string> lines;
  for (std::string& slot : slots) {
    if (!slot.empty()) lines.push_back(std::move(slot));
  }
  return lines;
}

}  // namespace tarnview::rules
