/*
 * Reads leading options from an argument list into variables registered by reference, and returns
 * the remaining arguments. parse() walks the list and hands each option to parseOne(), which may
 * move the shared index once more to take a separate value. The first bad option ends the parse
 * with a message and the usage summary, but options before it have already written their targets.
 * The registered variables must outlive the parsing.
 */
#include "base/option_parser.h"

#include <optional>
#include <utility>

#include "base/text/quote.h"

namespace tarnview::base {
namespace {

// The spellings Go's strconv.ParseBool accepts.
std::optional<bool> parseBool(std::string_view text) {
  for (std::string_view yes : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

// The searched text must not be empty: start would then never advance and the loop would not end.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos;) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// A help text may name the option's value in back quotes ("path to `file`"); the quotes are
// dropped from the help and the word stands after the option name in the summary.
struct SummaryParts {
  std::string valueName;
  std::string help;
};

std::optional<SummaryParts> backQuotedValueName(const std::string& help) {
  std::size_t open = help.find('`');
  if (open == std::string::npos) return std::nullopt;
  std::size_t close = help.find('`', open + 1);
  if (close == std::string::npos) return std::nullopt;
  // For "path to `file`" open is 8 and close is 13, so four characters from index 9 give "file"
  // and the help becomes "path to file".
  std::string valueName = help.substr(open + 1, close - open - 1);
  return SummaryParts{valueName, help.substr(0, open) + valueName + help.substr(close + 1)};
}

}  // namespace

void OptionSet::addBool(std::string name, bool& target, std::string help) {
  // The target's present value is recorded as the default, so it must be set before this call.
  // Adding a name again replaces the earlier option.
  options_.insert_or_assign(std::move(name),
                            Option{&target, std::move(help), target ? "true" : "false"});
}

void OptionSet::addString(std::string name, std::string& target, std::string help) {
  options_.insert_or_assign(std::move(name), Option{&target, std::move(help), target});
}

ParseResult OptionSet::parse(std::span<const std::string> args, std::ostream& diagnostics) {
  std::size_t next = 0;
  while (next < args.size()) {
    const std::string& arg = args[next];
    // A lone "-" ends the options and stays among the remaining arguments, while "--" below is
    // dropped, as next has already moved past it.
    if (arg.size() < 2 || arg[0] != '-') break;
    ++next;
    if (arg == "--") break;
    ParseOutcome outcome = parseOne(arg, args, next, diagnostics);
    if (outcome != ParseOutcome::ok) return {outcome, {}};
  }
  return {ParseOutcome::ok, {args.begin() + static_cast<std::ptrdiff_t>(next), args.end()}};
}

ParseOutcome OptionSet::parseOne(const std::string& arg, std::span<const std::string> args,
                                 std::size_t& next, std::ostream& diagnostics) {
  // Never empty: parse() has already ended the options at "-" and "--".
  std::string_view name = std::string_view(arg).substr(arg[1] == '-' ? 2 : 1);
  // Refuses forms such as "---x" and "-=x", where no name follows the one or two dashes.
  if (name.front() == '-' || name.front() == '=') {
    return fail(diagnostics, "bad flag syntax: " + arg);
  }
  std::optional<std::string> value;
  // Only the first "=" cuts: "-a=b=c" gives the name "a" and the value "b=c". "-a=" gives an empty
  // value, which still counts as given. The value is copied before name is shortened.
  if (std::size_t equals = name.find('=', 1); equals != std::string_view::npos) {
    value = std::string(name.substr(equals + 1));
    name = name.substr(0, equals);
  }

  auto found = options_.find(name);
  if (found == options_.end()) {
    // Reached only when no option of that name is registered, so a program can define its own "h"
    // or "help".
    if (name == "help" || name == "h") {
      writeSummary(diagnostics);
      return ParseOutcome::help;
    }
    return fail(diagnostics, "flag provided but not defined: -" + std::string(name));
  }
  Option& option = found->second;

  if (bool** target = std::get_if<bool*>(&option.target)) {
    // A switch never takes the next argument: "-v false" turns v on and leaves "false" as the
    // first remaining argument.
    std::optional<bool> parsed = value ? parseBool(*value) : true;
    if (!parsed) {
      return fail(diagnostics, "invalid boolean value " + quote(*value) + " for -" +
                                   std::string(name) + ": parse error");
    }
    **target = *parsed;
    return ParseOutcome::ok;
  }
  // The next argument is taken whatever it looks like, so "-name -x" gives the value "-x". Moving
  // next keeps parse() from reading it as an option.
  if (!value && next < args.size()) value = args[next++];
  if (!value) return fail(diagnostics, "flag needs an argument: -" + std::string(name));
  *std::get<std::string*>(option.target) = *value;
  return ParseOutcome::ok;
}

ParseOutcome OptionSet::fail(std::ostream& diagnostics, std::string_view message) const {
  diagnostics << message << '\n';
  writeSummary(diagnostics);
  return ParseOutcome::error;
}

void OptionSet::writeSummary(std::ostream& out) const {
  out << "Usage of " << name_ << ":\n";
  for (const auto& [name, option] : options_) writeEntry(out, name, option);
}

void OptionSet::writeEntry(std::ostream& out, const std::string& name, const Option& option) {
  const bool isSwitch = std::holds_alternative<bool*>(option.target);
  SummaryParts parts = backQuotedValueName(option.help)
                           .value_or(SummaryParts{isSwitch ? "" : "string", option.help});

  // Two spaces and a dash make three characters, so the length test below holds for a one-letter
  // name with no value name after it.
  std::string line = "  -" + name;
  if (!parts.valueName.empty()) line += " " + parts.valueName;
  // A one-letter switch keeps its help on the same line, as Go's flag package does.
  line += line.size() <= 4 ? "\t" : "\n    \t";
  line += replaceAll(parts.help, "\n", "\n    \t");

  if (isSwitch && option.defaultValue == "true") line += " (default true)";
  // An empty default goes unmentioned, as does false for a switch.
  if (!isSwitch && !option.defaultValue.empty()) {
    line += " (default " + quote(option.defaultValue) + ")";
  }
  out << line << '\n';
}

}  // namespace tarnview::base
