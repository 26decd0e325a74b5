#pragma once
// Following and stopping long queries: the connection asks a watch, many times a second while
// a query works, whether to stop, and tells it now and then that the query is still running
// (before its first row too), so that a window can stay responsive and offer to cancel.
#include <chrono>

#include "database/database_error.h"

namespace database {

class QueryWatch {
 public:
  virtual ~QueryWatch() = default;
  // Polled from the querying thread; true interrupts the query, which then throws
  // QueryCancelled. Must be cheap: it is asked every few thousand steps of the query.
  virtual bool queryCancelled() { return false; }
  // Called from the querying thread about ten times a second while a query works.
  virtual void queryStillRunning() {}
};

// How a long piece of work consults its watch, many times a second: each time it asks whether
// to stop, having first told the watch that the work is still running when a tenth of a second
// has passed since it last did.
class WatchConsultation {
 public:
  explicit WatchConsultation(QueryWatch& watch)
      : watch_(watch), lastReport_(std::chrono::steady_clock::now()) {}

  bool stopWanted() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReport_ >= kStillRunningInterval) {
      lastReport_ = now;
      watch_.queryStillRunning();
    }
    return watch_.queryCancelled();
  }

 private:
  static constexpr auto kStillRunningInterval = std::chrono::milliseconds(100);
  QueryWatch& watch_;
  std::chrono::steady_clock::time_point lastReport_;
};

}  // namespace database
