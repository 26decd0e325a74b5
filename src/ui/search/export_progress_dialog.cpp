#include "ui/search/export_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QProgressDialog>

namespace ui {

ExportProgressDialog::ExportProgressDialog(QWidget* parent) : parent_(parent) {}

ExportProgressDialog::~ExportProgressDialog() = default;

QProgressDialog& ExportProgressDialog::dialog() {
  if (!dialog_) {
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setObjectName("exportProgress");
    // Named for what it does, short enough for its title bar.
    dialog_->setWindowTitle(QStringLiteral("Escribiendo el libro…"));
    dialog_->setLabelText(QStringLiteral("Buscando las iniciativas…"));
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(500);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setRange(0, 0);  // a busy bar until the records are counted
    if (auto* bar = dialog_->findChild<QProgressBar*>())
      bar->setAccessibleName(QStringLiteral("Avance del libro de resultados"));
    // Queued: the dialog may be destroyed in answer, which it must not be inside its own click.
    connect(dialog_.get(), &QProgressDialog::canceled, this, &ExportProgressDialog::cancelRequested,
            Qt::QueuedConnection);
  }
  return *dialog_;
}

void ExportProgressDialog::showQueryRunning() {
  if (!dialog().isVisible()) dialog().show();
}

void ExportProgressDialog::showProgress(long long written, long long total) {
  QProgressDialog& shown = dialog();
  if (total == exporting::kTotalNotYetKnown) {
    // The records are written as the query finds them: how many there are is known at the end.
    shown.setRange(0, 0);
    shown.setLabelText(
        QStringLiteral("Escribiendo los registros encontrados en el libro… %1").arg(written));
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

// Posted to the application object, which outlives every window; the dialog is looked for only
// there, on the window's thread.
template <typename Show>
void QueuedExportProgress::post(Show show) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [dialog = dialog_, show = std::move(show)] {
        if (dialog) show(*dialog);
      },
      Qt::QueuedConnection);
}

void QueuedExportProgress::queryStillRunning() {
  if (std::exchange(dialogAsked_, true)) return;  // once is enough: the dialog then stays
  post([](ExportProgressDialog& dialog) { dialog.showQueryRunning(); });
}

void QueuedExportProgress::exportProgress(long long written, long long total) {
  post([written, total](ExportProgressDialog& dialog) { dialog.showProgress(written, total); });
}

}  // namespace ui
