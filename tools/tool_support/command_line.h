// Command lines of the tools: options are parsed before anything else, so that
// an option is never taken for a file name.
#ifndef ORVELA_TOOLS_COMMAND_LINE_H
#define ORVELA_TOOLS_COMMAND_LINE_H

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvela::tools {

// The texts a tool prints about itself.
struct ToolText {
  const char* name;      // the program's name, which starts every message
  const char* synopsis;  // the "Usage:" lines, each ending in "\n"
  const char* details;   // the rest of --help: description, options, exit status
};

// An option the tool takes besides --help, --version and "--".
struct OptionSpec {
  const char* name;  // with its dashes, for example "--from"
  bool takes_value;  // "--from 3" or "--from=3"
};

// What the command line asks for.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" without one)
  std::string error;  // for kUsageError: what is wrong

  // The value of the last occurrence of option `name`, or null when absent.
  const std::string* Option(std::string_view name) const;
};

/*
 * ParseCommandLine --
 *   Splits argv into options and operands.  "--help" (or "-h") and
 *   "--version" are known to every tool; "--" ends the options, so that an
 *   operand may start with a dash; a lone "-" is an operand.  With
 *   numbers_are_operands, an argument such as "-1" is a (negative number)
 *   operand rather than an option.  Options may stand anywhere before "--".
 * Results:
 *   The command line; kUsageError with the reason for an unknown option, a
 *   missing value or a value given to an option that takes none.  --help
 *   and --version (before "--") win over any such mistake.
 * Side effects:
 *   None.
 */
CommandLine ParseCommandLine(int argc, char** argv, std::span<const OptionSpec> options,
                             bool numbers_are_operands = false);

/*
 * AnswerCommandLine --
 *   Answers --help (the whole help on standard output), --version (one line)
 *   and a usage error (the reason and the synopsis on standard error).
 * Results:
 *   The exit status (0 or 2) when the tool should stop, else -1.
 * Side effects:
 *   Prints.
 */
int AnswerCommandLine(const ToolText& text, const CommandLine& line);

/*
 * UsageError --
 *   Reports a mistake in the command line: "NAME: MESSAGE", the synopsis and
 *   a pointer to --help, on standard error.
 * Results:
 *   2, the exit status of bad usage.
 * Side effects:
 *   Prints.
 */
int UsageError(const ToolText& text, const std::string& message);

// The line --version prints, without its line end: "NAME (Orvela) VERSION".
std::string VersionLine(const char* name);

}  // namespace orvela::tools

#endif
