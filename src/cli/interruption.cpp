/*
 * A signal handler records the signal's number in a lock-free atomic. Queries poll it through
 * InterruptWatch, and exit codes are derived from it.
 */
#include "cli/interruption.h"

#include <atomic>
#include <csignal>

#include "cli/diagnostics.h"

namespace cli {

namespace {

// The number of the signal that came, 0 until one does.
std::atomic<int> interrupted{0};
// Only lock-free atomics can be used from a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onInterrupt(int signal) { interrupted.store(signal); }

}  // namespace

void stopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  // SA_RESETHAND restores the default action after the first delivery, so a second signal ends the
  // process.
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Called before any signal has arrived, this returns 128.
int exitInterrupted() { return 128 + interrupted.load(); }

bool InterruptWatch::queryCancelled() { return interrupted.load() != 0; }

int failed(const database::DatabaseError& error) {
  printError(error.what());
  // Only a cancelled query takes the signal's exit code; any other database failure returns 1.
  return error.cause() == database::FailureCause::Cancelled ? exitInterrupted() : 1;
}

}  // namespace cli
