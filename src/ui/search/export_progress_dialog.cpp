#include "ui/search/export_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <algorithm>

#include "store/search_count.h"
#include "ui/search/match_count_text.h"

namespace ui {

namespace {

// The second line of the dialog's text: the records written of those counted.
QString recordsLine(long long written, long long total) {
  if (total == exporting::kTotalNotYetKnown)
    return written > 0 ? spanishNumber(written) + QStringLiteral(" registros")
                       : QStringLiteral("Contando los registros…");
  return QStringLiteral("%1 de %2 registros").arg(spanishNumber(written), spanishNumber(total));
}

QString closingPhase() { return QStringLiteral("Cerrando el libro…"); }

}  // namespace

ExportProgressDialog::ExportProgressDialog(QWidget* parent) : parent_(parent) {}

ExportProgressDialog::~ExportProgressDialog() = default;

QProgressDialog& ExportProgressDialog::dialog() {
  if (!dialog_) {
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setObjectName("exportProgress");
    // Named for what it does, short enough for its title bar.
    dialog_->setWindowTitle(QStringLiteral("Escribiendo el libro…"));
    dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(500);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // The bar is set directly: the dialog's own setValue() runs the event loop, where the
    // search's end may destroy the dialog inside it.
    bar_ = new QProgressBar;
    bar_->setAccessibleName(QStringLiteral("Avance del libro de resultados"));
    dialog_->setBar(bar_);
    // Sized once for its widest text (counts beyond what a sheet holds), so that it never grows
    // while the numbers do.
    dialog_->setLabelText(QStringLiteral("Escribiendo registros…\n") +
                          recordsLine(8888888, 8888888));
    dialog_->ensurePolished();
    dialog_->setFixedSize(dialog_->sizeHint());
    show(QStringLiteral("Buscando las iniciativas…"), 0);
    // Queued: the dialog may be destroyed in answer, which it must not be inside its own click.
    connect(dialog_.get(), &QProgressDialog::canceled, this, &ExportProgressDialog::cancelRequested,
            Qt::QueuedConnection);
  }
  return *dialog_;
}

void ExportProgressDialog::showQueryRunning() {
  if (!dialog().isVisible()) dialog().show();
}

void ExportProgressDialog::show(const QString& phase, int value) {
  dialog().setLabelText(phase + QStringLiteral("\n") + recordsLine(written_, total_));
  if (total_ == exporting::kTotalNotYetKnown) {
    bar_->setRange(0, 0);  // a busy bar only until the records are counted
    return;
  }
  value_ = std::max(value_, value);
  bar_->setRange(0, kRange);
  bar_->setValue(value_);
}

void ExportProgressDialog::showTotal(long long records) {
  total_ = records;
  show(QStringLiteral("Buscando las iniciativas…"), 0);
}

void ExportProgressDialog::showProgress(long long written, long long total) {
  written_ = written;
  if (total != exporting::kTotalNotYetKnown)
    total_ = total;  // the export's own, at its last record
  else if (total_ != exporting::kTotalNotYetKnown)
    total_ = std::max(total_, written);  // a count that fell short gives way
  const long long share =
      total_ > 0 ? std::min(written, total_) * kRecordsShare / total_ : kRecordsShare;
  show(QStringLiteral("Escribiendo registros…"), static_cast<int>(share));
}

void ExportProgressDialog::showClosing() {
  if (total_ == exporting::kTotalNotYetKnown) total_ = written_;
  show(closingPhase(), kRecordsShare);
}

void ExportProgressDialog::showComplete() {
  if (total_ == exporting::kTotalNotYetKnown) total_ = written_;
  show(closingPhase(), kRange);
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

void QueuedExportProgress::closingWorkbook() {
  post([](ExportProgressDialog& dialog) { dialog.showClosing(); });
}

void QueuedExportProgress::workbookComplete() {
  post([](ExportProgressDialog& dialog) { dialog.showComplete(); });
}

void QueuedExportProgress::countRecords(const std::string& dbPath, const store::SearchPlan& plan) {
  try {
    const long long records = store::countSearchResults(dbPath, plan, this).records;
    post([records](ExportProgressDialog& dialog) { dialog.showTotal(records); });
  } catch (const std::exception&) {
  }
}

}  // namespace ui
