#pragma once
// `listas`: the entries of the criteria lists under their captions, as the search window shows
// them, with the number of initiatives each entry would find together with the other criteria.
#include <optional>

#include "cli/criteria_options.h"

namespace cli {

// Text (the default) or data for programs.
enum class ListsFormat { Json, Csv };

// Writes the lists on the standard output. As text, the numbers follow the entries when a
// criterion narrows the search; JSON and CSV always carry them. `byteOrderMark` puts the UTF-8
// mark before CSV. Returns the exit code.
int runListas(const CriteriaOptions& options, std::optional<ListsFormat> format,
              bool byteOrderMark);

}  // namespace cli
