// Command lines of the tools: options first, then operands.
#include "command_line.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#ifndef ORVELA_VERSION
#error "ORVELA_VERSION must name the project's version"
#endif

namespace orvela::tools {

namespace {

bool LooksLikeNegativeNumber(const char* arg) {
  // "-5" is a number; "-", "-x" and "-.5" are not.
  return arg[0] == '-' && std::isdigit(static_cast<unsigned char>(arg[1])) != 0;
}

const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view name) {
  // The first spec whose name matches wins.
  for (const OptionSpec& o : options)
    if (name == o.name) return &o;
  return nullptr;
}

}  // namespace

const std::string* CommandLine::Option(std::string_view name) const {
  const std::string* value = nullptr;
  // The last occurrence wins: "--out a --out b" gives "b". A flag gives an empty string, and an
  // option never given gives nullptr.
  for (const auto& [option, text] : options)
    if (option == name) value = &text;
  return value;
}

CommandLine ParseCommandLine(int argc, char** argv, std::span<const OptionSpec> options,
                             bool numbers_are_operands) {
  CommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Operands are arguments not starting with '-', a lone "-", anything after "--" and, if asked
    // for, negative numbers.
    if (options_ended || arg[0] != '-' || arg[1] == '\0' || (numbers_are_operands && LooksLikeNegativeNumber(arg))) {
      line.operands.emplace_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      options_ended = true;
      continue;
    }
    // Help and version return at once, even after a usage error, which they then replace; after
    // "--" they are operands.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (std::strcmp(arg, "--version") == 0) {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    // "--name=value" or "--name value".
    const char* equals = std::strchr(arg, '=');
    // The name ends at the first '=': "--out=x.kepr" gives the name "--out" and the value
    // "x.kepr".
    const std::string_view name = equals != nullptr ? std::string_view(arg, static_cast<size_t>(equals - arg)) : arg;
    const OptionSpec* spec = FindOption(options, name);
    // The first usage error is kept; later options are left unchecked, and only help or version
    // can still change the result.
    if (line.action == CommandLine::Action::kUsageError) continue;  // --help may still follow
    if (spec == nullptr) {
      line.action = CommandLine::Action::kUsageError;
      line.error = "unknown option \"" + std::string(arg) + "\"";
    } else if (!spec->takes_value) {
      if (equals != nullptr) {
        line.action = CommandLine::Action::kUsageError;
        line.error = "option " + std::string(name) + " takes no value";
      } else {
        line.options.emplace_back(name, "");
      }
    } else if (equals != nullptr) {
      line.options.emplace_back(name, equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken as the value even if it starts with '-'.
      line.options.emplace_back(name, argv[++i]);
    } else {
      line.action = CommandLine::Action::kUsageError;
      line.error = "option " + std::string(name) + " needs a value";
    }
  }
  return line;
}

// ORVELA_VERSION must be a string literal, since it is joined to the text at compile time.
std::string VersionLine(const char* name) { return std::string(name) + " (Orvela) " ORVELA_VERSION; }

int UsageError(const ToolText& text, const std::string& message) {
  // The synopsis is printed between the message and the pointer to --help.
  std::fprintf(stderr, "%s: %s\n%sRun \"%s --help\" for more.\n", text.name, message.c_str(), text.synopsis,
               text.name);
  // Exit status 2 marks a usage error.
  return 2;
}

int AnswerCommandLine(const ToolText& text, const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(text.synopsis, stdout);
      std::fputs(text.details, stdout);
      return 0;
    case CommandLine::Action::kVersion:
      std::printf("%s\n", VersionLine(text.name).c_str());
      return 0;
    case CommandLine::Action::kUsageError:
      return UsageError(text, line.error);
    case CommandLine::Action::kRun:
      break;
  }
  // -1 means the line asks for a run, and the tool goes on with its work.
  return -1;
}

}  // namespace orvela::tools
