// Command-line arguments, separated by NUL bytes in the input.
#include <sstream>

#include "base/option_parser.h"
#include "base/text/split.h"
#include "fuzz_expect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnview;
  std::vector<std::string> args;
  // Two NULs in a row can give an empty argument, which the parser has to cope with as it would on
  // a real command line.
  for (std::string_view arg : base::splitAt(fuzz::textOf(data, size), '\0')) args.emplace_back(arg);

  bool verbose = false;
  std::string output = "text";
  base::OptionSet options("scan");
  options.addBool("verbose", verbose, "more detail");
  options.addString("output", output, "the report `format`");
  std::ostringstream diagnostics;
  const base::ParseResult result = options.parse(args, diagnostics);

  switch (result.outcome) {
    case base::ParseOutcome::ok:
      fuzz::expect(diagnostics.str().empty(), "a good parse prints nothing");
      // Comparing from the back checks for a suffix: with the arguments "--verbose a b", a rest of
      // "a b" passes and "--verbose a" does not. The size test must come first, because this form
      // of std::equal reads as many elements of args as rest has and would otherwise run past its
      // front.
      fuzz::expect(result.rest.size() <= args.size() &&
                       std::equal(result.rest.rbegin(), result.rest.rend(), args.rbegin()),
                   "the rest is the arguments' tail");
      break;
    case base::ParseOutcome::help:
      fuzz::expect(diagnostics.str().starts_with("Usage of scan:\n"), "help prints the summary");
      break;
    case base::ParseOutcome::error:
      // The newline before "Usage" requires a line of message ahead of the summary, whereas help
      // has to begin with the summary.
      fuzz::expect(result.exitCode() == 2 && diagnostics.str().find("\nUsage of scan:\n") !=
                                                 std::string::npos,
                   "an error prints its message and the summary and exits with 2");
      break;
  }
  return 0;
}
