#pragma once
// Shows a running search in a progress dialog: while the query runs, a busy bar; while the
// records are written, how far the workbook is. "Cancelar" stops the search at once, the
// query included; the export then writes nothing.
#include <memory>

#include "export/export.h"

class QProgressDialog;
class QWidget;

namespace ui {

class ExportProgressDialog : public exporting::ExportProgress {
 public:
  explicit ExportProgressDialog(QWidget* parent);
  ~ExportProgressDialog() override;
  void exportProgress(long long written, long long total) override;
  bool queryCancelled() override { return cancelled_; }
  // The dialog appears once the query has run for a moment (the first report) and stays
  // live while the query produces no record.
  void queryStillRunning() override;

 private:
  QProgressDialog& dialog();

  QWidget* parent_;
  std::unique_ptr<QProgressDialog> dialog_;
  bool cancelled_ = false;
};

}  // namespace ui
