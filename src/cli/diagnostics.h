#pragma once
// What the command line says on standard error: every line of an error or a warning begins
// with the program's name, as a shell user expects of any program's complaint.
#include <string_view>

namespace cli {

inline constexpr const char* kProgramName = "propuestario-cli";

// "propuestario-cli: <message>", each line of a message of several lines so begun.
void printError(std::string_view message);

// "propuestario-cli: aviso: <message>": the command goes on.
void printWarning(std::string_view message);

}  // namespace cli
