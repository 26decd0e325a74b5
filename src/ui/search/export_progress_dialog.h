#pragma once
// Shows a running search in a progress dialog with one bar over the whole workbook: the records
// written, then the workbook's closing, each with its share of the time. The records are counted
// before the first is written, so that the bar measures them from the start; only while that
// count runs is the bar a busy one. The phase is said in words, the numbers as Spanish writes
// them, and the dialog keeps one size whatever its text. "Cancelar" asks to stop the search.
//
// The search runs on a worker thread; its QueuedExportProgress hands every report over to the
// dialog on the window's thread, and a report that arrives once the dialog is gone is dropped.
#include <QObject>
#include <QPointer>
#include <memory>

#include "export/export.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace store {
class SearchPlan;
}

namespace ui {

class ExportProgressDialog : public QObject {
  Q_OBJECT
 public:
  // The bar's range, in percent (a bar repaints its text only for a whole percent), and the
  // part of it that the records take; closing the workbook takes the rest. Measured with a
  // search of all 230 000 records of a scaled database: writing the rows took 42 % of the time
  // from the first row to the complete file, closing it 58 %.
  static constexpr int kRange = 100;
  static constexpr int kRecordsShare = 42;

  explicit ExportProgressDialog(QWidget* parent);
  ~ExportProgressDialog() override;

  // The query has run for a moment: the dialog appears.
  void showQueryRunning();
  // The records that the search will write, counted before it writes the first.
  void showTotal(long long records);
  // `written` records are in the workbook, of `total` (kTotalNotYetKnown: the count's total).
  void showProgress(long long written, long long total);
  void showClosing();
  void showComplete();

 signals:
  // "Cancelar" was clicked; emitted once the click is over, so that the dialog may go.
  void cancelRequested();

 private:
  QProgressDialog& dialog();
  void show(const QString& phase, int value);

  QWidget* parent_;
  std::unique_ptr<QProgressDialog> dialog_;
  QProgressBar* bar_ = nullptr;  // the dialog's
  long long total_ = exporting::kTotalNotYetKnown;
  long long written_ = 0;
  int value_ = 0;  // the bar never goes back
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
  void closingWorkbook() override;
  void workbookComplete() override;
  // Counts the records of `plan` in `dbPath` and tells the dialog their total. A count that
  // fails or is stopped tells nothing: the search that follows meets the same end and says so.
  void countRecords(const std::string& dbPath, const store::SearchPlan& plan);

 private:
  template <typename Show>
  void post(Show show);

  database::QueryWatch* job_;
  QPointer<ExportProgressDialog> dialog_;
  bool dialogAsked_ = false;
};

}  // namespace ui
