#pragma once
// The command line's parser in Spanish: help, usage and every error the parser can report,
// options that take a value refused when the value is missing, and a word or an option that
// the program does not know named as typed, with the names it may have meant.
#include <CLI/CLI.hpp>

#include <map>
#include <optional>
#include <string>

namespace cli {

// Gives `app` and its subcommands Spanish help texts and labels. Call it once every
// subcommand and option has been added.
void speakSpanish(CLI::App& app);

// Parses the command line into `app`. Nothing when the command is to run; else the exit code,
// once what there was to say has been said: 0 after the help or the version (on standard
// output), 2 after a usage error (on standard error: what is wrong, and where to see the
// options). An option that takes a value but was given none ("--desde" at the end, or followed
// by another option) is a usage error; an explicitly empty value ("--desde=" or "--desde ''")
// stays a value.
std::optional<int> parseInSpanish(CLI::App& app, int argc, const char* const* argv);

// A choice among named values (matched ignoring case) that converts the name into its
// value's number, for an option of an enumeration type; refused with a Spanish message.
template <typename Enum>
CLI::Validator choiceOf(const std::map<std::string, Enum>& choices) {
  std::string names, said;
  std::size_t k = 0;
  for (const auto& [name, value] : choices) {
    names += (k == 0 ? "" : "|") + name;
    said += (k == 0 ? "" : k + 1 == choices.size() ? " y " : ", ") + name;
    ++k;
  }
  said = choices.size() == 1 ? "el único valor admitido es " + said
                             : "los valores admitidos son " + said;
  return CLI::Validator(
      [choices, said](std::string& input) {
        const auto found = choices.find(CLI::detail::to_lower(input));
        if (found == choices.end()) return "«" + input + "»; " + said;
        input = std::to_string(static_cast<int>(found->second));
        return std::string();
      },
      names);
}

}  // namespace cli
