#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnview::base {

// How a parse ended. Only `ok` lets the command go on; the others end it with exitCode().
enum class ParseOutcome { ok, help, error };

struct ParseResult {
  ParseOutcome outcome;
  // The arguments from the first one that is not an option on; empty unless the outcome is ok.
  std::vector<std::string> rest;

  // 0 after a help request, 2 after an option error (and 0 for ok).
  int exitCode() const { return outcome == ParseOutcome::error ? 2 : 0; }
};

// A named set of command-line options with the spellings and messages of Go's flag package, so
// that scripts written against the agent's options keep working:
//   -name and --name; -name=value; -name value for text options only (a switch takes only
//   "=value"); parsing stops before the first argument that is not an option (a lone "-"
//   included) and after "--". -h, -help and --help print the summary unless such an option exists.
// Each error prints its one-line message and then the summary.
class OptionSet {
 public:
  explicit OptionSet(std::string name) : name_(std::move(name)) {}

  // The target's value at this call is the option's default, and the target receives the parsed
  // value. The target must outlive the set. Adding a name again replaces the earlier option.
  void addBool(std::string name, bool& target, std::string help);
  void addString(std::string name, std::string& target, std::string help);

  ParseResult parse(std::span<const std::string> args, std::ostream& diagnostics);

  // "Usage of <set name>:" and one entry per option, sorted by name.
  void writeSummary(std::ostream& out) const;

 private:
  struct Option {
    std::variant<bool*, std::string*> target;
    std::string help;
    std::string defaultValue;  // as text, the way the summary shows it
  };
  using Options = std::map<std::string, Option, std::less<>>;

  // Parses the option `arg`; may take its value from args[next], advancing next.
  ParseOutcome parseOne(const std::string& arg, std::span<const std::string> args,
                        std::size_t& next, std::ostream& diagnostics);
  ParseOutcome fail(std::ostream& diagnostics, std::string_view message) const;
  static void writeEntry(std::ostream& out, const std::string& name, const Option& option);

  std::string name_;
  Options options_;
};

}  // namespace tarnview::base
