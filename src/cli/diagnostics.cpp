/*
 * Writes errors and warnings to standard error, beginning every line of a message with the
 * program's name and, for warnings, the lead.
 */
#include "cli/diagnostics.h"

#include <iostream>
#include <string>

namespace cli {

namespace {

void printLines(std::string_view lead, std::string_view message) {
  while (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  // All lines are built first and written with a single stream insertion.
  std::string said;
  for (std::size_t start = 0;;) {
    const std::size_t end = message.find('\n', start);
    said += std::string(kProgramName) + ": " + std::string(lead) +
            std::string(message.substr(start, end - start)) + '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::cerr << said;
}

}  // namespace

void printError(std::string_view message) { printLines("", message); }

void printWarning(std::string_view message) { printLines("aviso: ", message); }

}  // namespace cli
