#pragma once
// Shows how far a long export is, in a progress dialog that appears only when the export
// takes a while. The export has no way to stop, so the dialog has no cancel button.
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

 private:
  QWidget* parent_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace ui
