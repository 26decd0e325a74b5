#pragma once
// A file the program writes could not be written whole: a Spanish sentence naming the file and
// the cause, fit to show the user. The output file and the workbook both throw it (as their own
// kinds), so that a failure of the one passes through the other unchanged.
#include <stdexcept>

namespace files {

class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace files
