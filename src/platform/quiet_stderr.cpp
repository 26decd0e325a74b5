/*
 * Sends standard error to /dev/null while a StandardErrorSilenced lives. The original descriptor
 * is duplicated into saved_ and put back by the destructor, each side flushing stderr first.
 */
#include "platform/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

StandardErrorSilenced::StandardErrorSilenced() {
  std::fflush(stderr);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
  ::close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

}  // namespace platform
