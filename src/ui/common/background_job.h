#pragma once
// Database work of a window, run off its user-interface thread. A job's work runs on a worker
// thread with a watch that can stop its query, and returns what to do with its result; that
// runs later on the window's thread. Starting a job cancels the one before it, and the answer
// of a cancelled or replaced job is dropped, so that a late answer never overwrites a newer one.
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "database/query_watch.h"

namespace ui {

// A watch that the window's thread stops while the worker's query polls it.
class StopFlag : public database::QueryWatch {
 public:
  void stop() { stopped_.store(true, std::memory_order_relaxed); }
  bool queryCancelled() override { return stopped_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stopped_{false};
};

class BackgroundJob {
 public:
  // Runs on the window's thread with the work's result; an empty one does nothing.
  using Delivery = std::function<void()>;
  // Runs on a worker thread: must touch nothing of the window, and throw nothing unless the
  // job is started with a Failure.
  using Work = std::function<Delivery(database::QueryWatch*)>;
  // Runs on the window's thread with the Spanish message of what the work threw.
  using Failure = std::function<void(const QString& message)>;

  // `window` receives the deliveries; none arrives once it is destroyed. The work runs on
  // `pool` (the application's shared pool by default): a window whose jobs must not wait
  // behind other windows' long ones gives its own.
  explicit BackgroundJob(QObject* window, QThreadPool* pool = nullptr)
      : window_(window), pool_(pool) {}
  ~BackgroundJob() { cancel(); }
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  void start(Work work);
  // The same for work that may throw: a stopped query then delivers nothing, and any other
  // failure delivers `onFailure` with its message.
  void start(Work work, Failure onFailure);
  // Stops the running query, if any; its answer is dropped.
  void cancel();
  // Started and neither delivered nor cancelled yet.
  bool running() const { return stopFlag_ != nullptr; }

 private:
  QObject* window_;
  QThreadPool* pool_;
  std::shared_ptr<StopFlag> stopFlag_;
  unsigned generation_ = 0;
};

// What a job delivers for `work` run with `watch`, its failures included: the work's own
// delivery; nothing when it throws QueryCancelled; otherwise `onFailure` with the message.
BackgroundJob::Delivery deliveryOf(const BackgroundJob::Work& work, database::QueryWatch* watch,
                                   BackgroundJob::Failure onFailure);

}  // namespace ui
