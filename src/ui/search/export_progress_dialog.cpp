#include "ui/search/export_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace ui {

ExportProgressDialog::ExportProgressDialog(QWidget* parent) : parent_(parent) {}

ExportProgressDialog::~ExportProgressDialog() = default;

QProgressDialog& ExportProgressDialog::dialog() {
  if (!dialog_) {
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setObjectName("exportProgress");
    dialog_->setWindowTitle(QStringLiteral("Búsqueda de iniciativas"));
    dialog_->setLabelText(QStringLiteral("Buscando las iniciativas…"));
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(500);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, 0);  // a busy bar until the records are counted
    QObject::connect(dialog_.get(), &QProgressDialog::canceled, [this] { cancelled_ = true; });
  }
  return *dialog_;
}

void ExportProgressDialog::queryStillRunning() {
  if (!dialog().isVisible()) dialog().show();
  QCoreApplication::processEvents();
}

void ExportProgressDialog::exportProgress(long long written, long long total) {
  QProgressDialog& shown = dialog();
  if (total == exporting::kTotalNotYetKnown) {
    // The records are written as the query finds them: how many there are is known at the end.
    shown.setRange(0, 0);
    shown.setLabelText(QStringLiteral("Escribiendo los registros encontrados en el libro… %1").arg(written));
    return;
  }
  shown.setRange(0, 1000);
  // Permille, so that counts beyond an int's range still show.
  const int value = total > 0 ? static_cast<int>(written * 1000 / total) : 1000;
  shown.setLabelText(QStringLiteral("Escribiendo los registros encontrados en el libro… %1 de %2")
                         .arg(written)
                         .arg(total));
  shown.setValue(value);
}

}  // namespace ui
