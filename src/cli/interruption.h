#pragma once
// Ctrl+C, and the SIGTERM and SIGHUP that `timeout`, a closed terminal or the end of a session
// send, stop the running query; the command then ends with a message and leaves no file
// behind. A second signal ends the program at once.
#include "database/database_error.h"
#include "export/export.h"

namespace cli {

// Installs the handlers; call once, first thing.
void stopOnInterrupt();

// As a shell reports a program ended by the signal: 130 for Ctrl+C, 143 and 129.
int exitInterrupted();

// Cancels the queries it watches once a signal has come.
class InterruptWatch : public exporting::ExportProgress {
 public:
  bool queryCancelled() override;
  void exportProgress(long long, long long) override {}
};

// Tells a failed command's cause and returns its exit code: a query stopped by a signal ends
// as the shell expects, any other failure with 1.
int failed(const database::DatabaseError& error);

}  // namespace cli
