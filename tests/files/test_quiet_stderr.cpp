#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "files/quiet_stderr.h"
#include "support/temp_database.h"

namespace {

// What the standard error receives while `act` runs, caught in a file.
template <typename Act>
std::string standardErrorDuring(Act act) {
  testing_support::TempFolder folder;
  const std::string path = folder.file("stderr.txt");
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(file, STDERR_FILENO);
  ::close(file);
  act();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Two silencers that overlap, as on two threads: the first to end leaves the standard error
// silenced for the other, and the last one to end gives it back.
TEST(StandardErrorSilenced, OverlappingSilencersRestoreTheStandardErrorAtTheLastEnd) {
  const std::string written = standardErrorDuring([] {
    std::optional<files::StandardErrorSilenced> first(std::in_place);
    std::fputs("oculto1", stderr);
    std::optional<files::StandardErrorSilenced> second(std::in_place);
    first.reset();
    std::fputs("oculto2", stderr);
    second.reset();
    std::fputs("visible", stderr);
  });
  EXPECT_EQ(written, "visible");
}

}  // namespace
