#pragma once
// The command line's parser in Spanish: help, usage and every error the parser can report,
// and options that take a value refused when the value is missing.
#include <CLI/CLI.hpp>

#include <map>
#include <string>

namespace cli {

// Gives `app` and its subcommands Spanish help texts, labels and failure messages. Call it
// once every subcommand and option has been added.
void speakSpanish(CLI::App& app);

// Throws a usage error for an option that takes a value but was given none ("--desde" at the
// end, or followed by another option). An explicitly empty value ("--desde=" or "--desde ''")
// stays a value. Call it after a successful parse.
void rejectOptionsWithoutValue(const CLI::App& app, int argc, const char* const* argv);

// A choice among named values (matched ignoring case) that converts the name into its
// value's number, for an option of an enumeration type; refused with a Spanish message.
template <typename Enum>
CLI::Validator choiceOf(const std::map<std::string, Enum>& choices) {
  std::string names, said;
  std::size_t k = 0;
  for (const auto& [name, value] : choices) {
    names += (k == 0 ? "" : "|") + name;
    said += (k == 0 ? "" : k + 1 == choices.size() ? " o " : ", ") + name;
    ++k;
  }
  return CLI::Validator(
      [choices, said](std::string& input) {
        const auto found = choices.find(CLI::detail::to_lower(input));
        if (found == choices.end()) return "«" + input + "» no es " + said;
        input = std::to_string(static_cast<int>(found->second));
        return std::string();
      },
      names);
}

}  // namespace cli
