#pragma once
// Outside libraries that print English warnings and errors on the standard error, while the
// program tells the user the cause in Spanish: their output goes to /dev/null for as long as
// an object of this class lives (while any one lives, when several threads use them).

namespace files {

class StandardErrorSilenced {
 public:
  StandardErrorSilenced();
  ~StandardErrorSilenced();
  StandardErrorSilenced(const StandardErrorSilenced&) = delete;
  StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;
};

}  // namespace files
