#include "ui/common/background_job.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace ui {

void BackgroundJob::start(Work work) {
  cancel();
  auto stopFlag = std::make_shared<StopFlag>();
  stopFlag_ = stopFlag;
  const unsigned generation = generation_;
  auto* watcher = new QFutureWatcher<Delivery>(window_);
  QObject::connect(watcher, &QFutureWatcherBase::finished, window_, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != generation_) return;  // cancelled or replaced meanwhile
    stopFlag_.reset();
    if (const Delivery deliver = watcher->result()) deliver();
  });
  // The worker shares the flag, so that it outlives a window closed in the meantime.
  watcher->setFuture(QtConcurrent::run(pool_ ? pool_ : QThreadPool::globalInstance(),
                                       [work = std::move(work), stopFlag] { return work(stopFlag.get()); }));
}

void BackgroundJob::cancel() {
  if (stopFlag_) stopFlag_->stop();
  stopFlag_.reset();
  ++generation_;
}

}  // namespace ui
