#pragma once
// SIGTERM, SIGHUP and SIGINT end the desktop program as closing its windows does: a search
// under way is cancelled and its unfinished workbook removed before the process ends (the
// application waits for its workers on the way out). The event loop then ends with 128 plus
// the signal's number, as a shell reports a program killed by it.
#include <QObject>

class QSocketNotifier;

namespace app {

class TerminationSignals : public QObject {
 public:
  // Installs the handlers; one object a process.
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 private:
  void onSignal();
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace app
