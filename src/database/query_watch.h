#pragma once
// Following and stopping long queries: the connection asks a watch, many times a second while
// a query works, whether to stop, and tells it now and then that the query is still running
// (before its first row too), so that a window can stay responsive and offer to cancel.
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

}  // namespace database
