#pragma once
// Shows a running search in a progress dialog: while the query runs, a busy bar; while the
// records are written, how far the workbook is. "Cancelar" asks to stop the search.
//
// The search runs on a worker thread; its QueuedExportProgress hands every report over to the
// dialog on the window's thread, and a report that arrives once the dialog is gone is dropped.
#include <QObject>
#include <QPointer>
#include <memory>

#include "export/export.h"

class QProgressDialog;
class QWidget;

namespace ui {

class ExportProgressDialog : public QObject {
  Q_OBJECT
 public:
  explicit ExportProgressDialog(QWidget* parent);
  ~ExportProgressDialog() override;

  // The query has run for a moment: the dialog appears, with a busy bar.
  void showQueryRunning();
  void showProgress(long long written, long long total);

 signals:
  // "Cancelar" was clicked; emitted once the click is over, so that the dialog may go.
  void cancelRequested();

 private:
  QProgressDialog& dialog();

  QWidget* parent_;
  std::unique_ptr<QProgressDialog> dialog_;
};

// A search's progress on its worker thread: `job` (the running job's watch) decides when to
// stop, and each report goes to `dialog` through the window's event queue.
class QueuedExportProgress : public exporting::ExportProgress {
 public:
  QueuedExportProgress(database::QueryWatch* job, QPointer<ExportProgressDialog> dialog)
      : job_(job), dialog_(std::move(dialog)) {}
  bool queryCancelled() override { return job_->queryCancelled(); }
  void queryStillRunning() override;
  void exportProgress(long long written, long long total) override;

 private:
  template <typename Show>
  void post(Show show);

  database::QueryWatch* job_;
  QPointer<ExportProgressDialog> dialog_;
  bool dialogAsked_ = false;
};

}  // namespace ui
