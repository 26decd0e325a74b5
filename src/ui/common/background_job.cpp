/*
 * Runs a window's work on a thread pool and hands its Delivery back to the window's thread through
 * a QFutureWatcher parented to the window. Each start cancels the previous job and stamps the new
 * one with the current generation. cancel raises the generation, so a watcher that finishes with
 * an older stamp drops its result. The stop flag is shared by the job and the worker, and stopping
 * it lets the worker's query end early.
 */
#include "ui/common/background_job.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "database/database_error.h"

namespace ui {

void BackgroundJob::start(Work work) {
  cancel();
  auto stopFlag = std::make_shared<StopFlag>();
  stopFlag_ = stopFlag;
  const unsigned generation = generation_;
  auto* watcher = new QFutureWatcher<Delivery>(window_);
  // With window_ as the context object, this lambda runs on the window's thread, and Qt
  // disconnects it when the window is destroyed.
  QObject::connect(watcher, &QFutureWatcherBase::finished, window_, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != generation_) return;  // cancelled or replaced meanwhile
    stopFlag_.reset();
    if (const Delivery deliver = watcher->result()) deliver();
  });
  // The worker shares the flag, so that it outlives a window closed in the meantime.
  watcher->setFuture(
      QtConcurrent::run(pool_ ? pool_ : QThreadPool::globalInstance(),
                        [work = std::move(work), stopFlag] { return work(stopFlag.get()); }));
}

void BackgroundJob::start(Work work, Failure onFailure) {
  start([work = std::move(work), onFailure = std::move(onFailure)](database::QueryWatch* watch) {
    return deliveryOf(work, watch, onFailure);
  });
}

void BackgroundJob::cancel() {
  if (stopFlag_) stopFlag_->stop();
  stopFlag_.reset();
  ++generation_;
}

BackgroundJob::Delivery deliveryOf(const BackgroundJob::Work& work, database::QueryWatch* watch,
                                   BackgroundJob::Failure onFailure) {
  try {
    return work(watch);
  } catch (const database::QueryCancelled&) {
    return {};
  } catch (const std::exception& error) {
    return [onFailure = std::move(onFailure), message = QString::fromStdString(error.what())] {
      onFailure(message);
    };
  }
}

}  // namespace ui
