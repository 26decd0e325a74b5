#include "files/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace files {
namespace {

// The standard error is one for the whole process, while database work runs on several
// threads: the first object silences it and the last one restores it, so that two that
// overlap never leave it silenced.
std::mutex silencing;
int silencers = 0;
int savedStandardError = -1;

}  // namespace

StandardErrorSilenced::StandardErrorSilenced() {
  const std::lock_guard lock(silencing);
  if (silencers++ > 0) return;
  std::fflush(stderr);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  savedStandardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (savedStandardError >= 0) ::dup2(null, STDERR_FILENO);
  ::close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
  const std::lock_guard lock(silencing);
  if (--silencers > 0 || savedStandardError < 0) return;
  std::fflush(stderr);
  ::dup2(savedStandardError, STDERR_FILENO);
  ::close(savedStandardError);
  savedStandardError = -1;
}

}  // namespace files
