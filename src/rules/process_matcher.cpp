/*
 * Turns a list of processes and one rule's match into evidence lines. matchProcess sends each
 * process through three gates in a fixed order: selection by name or path, the required argument
 * fragments, and the guard against generic names. A process that passes all three adds one line,
 * with the hint found in its arguments if there is one. Nothing is kept between calls.
 */
#include "rules/process_matcher.h"

#include <algorithm>
#include <array>

#include "base/text/quote.h"
#include "base/unicode/unicode.h"
#include "collectors/process/loaded_libs.h"

namespace tarnview::rules {
namespace {

// Entries must be lower case, because isGenericName lower-cases a name and then looks for it
// whole.
constexpr std::array<std::string_view, 8> kGenericNames = {"python", "python3", "node", "main",
                                                           "server", "chat",    "jan",  "foundry"};

// Whether the already lower-cased text contains one of the fragments, lower-cased.
bool containsAny(std::string_view loweredText, const std::vector<std::string>& fragments) {
  return std::any_of(fragments.begin(), fragments.end(), [&](const std::string& fragment) {
    // An empty fragment is found in every text, while an empty list of fragments finds nothing.
    return loweredText.find(base::unicode::toLower(fragment)) != std::string_view::npos;
  });
}

std::vector<std::string> concat(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
  std::vector<std::string> joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

// A name or a path fragment is enough, so a rule with neither selects no process.
bool isCandidate(const collectors::Process& process, const Match& match) {
  const bool named =
      std::any_of(match.Names.begin(), match.Names.end(),
                  [&](const std::string& name) { return nameMatches(process.Name, name); });
  if (named) return true;
  return !match.ExeContains.empty() &&
         containsAny(base::unicode::toLower(process.Exe), match.ExeContains);
}

// For "server-api" and a rule naming "server" and "llama-server", the answer is yes with generic
// set and no without it.
bool namedBy(const collectors::Process& process, const Match& match, bool generic) {
  return std::any_of(match.Names.begin(), match.Names.end(), [&](const std::string& name) {
    return isGenericName(name) == generic && nameMatches(process.Name, name);
  });
}

// A generic name alone proves nothing, whether the process bears it or one that merely
// continues it ("server-api" named by "server"): such a process needs a hint somewhere. A
// process named by one of the rule's other names ("llama-server") needs none.
bool passesGenericNameGuard(const collectors::Process& process, const Match& match) {
  // Required fragments lift the guard only because matchProcess has already found one of them in
  // the arguments, so that check must stay ahead of this call.
  if (!match.NamesPresent || !match.ArgsAny.empty() || namedBy(process, match, false)) return true;
  // Lets through a process selected by its path whose name has nothing generic about it, such as
  // "ui" under a matching folder.
  if (!isGenericName(process.Name) && !namedBy(process, match, true)) return true;
  const std::string text = base::unicode::toLower(process.Args + " " + process.Exe);
  return containsAny(text, concat(match.ArgsAnyOptional, match.ExeContains));
}

std::string evidenceLine(const collectors::Process& process, const std::string& hint) {
  const std::string& shown = process.Exe.empty() ? process.Name : process.Exe;
  std::string line = "pid " + std::to_string(process.PID) + " user " + process.User + ": " + shown;
  if (!hint.empty()) line += " (argument " + base::quote(hint) + ")";
  return line;
}

}  // namespace

// The loaded-library selection compares process names by the same rule.
bool nameMatches(std::string_view processName, std::string_view ruleName) {
  return collectors::nameHasPrefix(processName, ruleName);
}

bool isGenericName(std::string_view processName) {
  const std::string lowered = base::unicode::toLower(processName);
  return std::find(kGenericNames.begin(), kGenericNames.end(), lowered) != kGenericNames.end();
}

std::string matchedHint(std::string_view commandLine, const std::vector<std::string>& hints) {
  const std::string lowered = base::unicode::toLower(commandLine);
  for (const std::string& hint : hints) {
    // An empty hint would be found at once and hide the real ones after it.
    if (hint.empty()) continue;
    if (lowered.find(base::unicode::toLower(hint)) != std::string::npos) {
      // The search uses the hint untrimmed, so "-m " still needs its space; only the shown text is
      // trimmed.
      return std::string(base::unicode::trimSpace(hint));
    }
  }
  return "";
}

std::vector<std::string> matchProcess(const std::vector<collectors::Process>& processes,
                                      const Match& match) {
  // Required fragments come first, so they are shown in preference to optional ones.
  const std::vector<std::string> shownHints = concat(match.ArgsAny, match.ArgsAnyOptional);
  std::vector<std::string> lines;
  for (const collectors::Process& process : processes) {
    if (!isCandidate(process, match)) continue;
    if (!match.ArgsAny.empty() &&
        !containsAny(base::unicode::toLower(process.Args), match.ArgsAny)) {
      continue;
    }
    if (!passesGenericNameGuard(process, match)) continue;
    lines.push_back(evidenceLine(process, matchedHint(process.Args, shownHints)));
  }
  return lines;
}

}  // namespace tarnview::rules
