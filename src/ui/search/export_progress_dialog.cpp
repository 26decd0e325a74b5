#include "ui/search/export_progress_dialog.h"

#include <QProgressDialog>

namespace ui {

ExportProgressDialog::ExportProgressDialog(QWidget* parent) : parent_(parent) {}

ExportProgressDialog::~ExportProgressDialog() = default;

void ExportProgressDialog::exportProgress(long long written, long long total) {
  if (!dialog_) {
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setWindowTitle(QStringLiteral("Búsqueda de iniciativas"));
    dialog_->setLabelText(QStringLiteral("Escribiendo los registros encontrados en el libro…"));
    dialog_->setCancelButton(nullptr);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(500);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, 1000);
    dialog_->setValue(0);
  }
  // Permille, so that counts beyond an int's range still show.
  const int value = total > 0 ? static_cast<int>(written * 1000 / total) : 1000;
  dialog_->setLabelText(QStringLiteral("Escribiendo los registros encontrados en el libro… %1 de %2")
                            .arg(written)
                            .arg(total));
  dialog_->setValue(value);
}

}  // namespace ui
