/*
 * Builds the results list window: a table over ResultsModel above an InitiativePane, with an order
 * list and buttons, sized to the screen's work area. showResults() makes a search plan and calls
 * readIndex(). readIndex() reads the whole index on indexJob_ and, for an unranked list in the
 * file's own order, the first kPreviewRows rows on previewJob_. Both deliver through showIndex(),
 * which hands the index and reader to the model and keeps the current row. A heading click reaches
 * readIndex() through the model's sortRequested, and the order list and the heading indicator
 * mirror each other. Selecting a row reads its detail on detailJob_; all three jobs share the
 * window's pool and stop on close.
 */
#include "ui/search/results_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <filesystem>

#include "export/links.h"
#include "store/search_count.h"
#include "ui/common/button_keys.h"
#include "ui/common/window_layout.h"
#include "ui/messages/message_sink.h"
#include "ui/search/initiative_pane.h"
#include "ui/search/match_count_text.h"
#include "ui/search/results_model.h"

namespace ui {

namespace {

// Widths of the columns in pixels at the designed scale; the topics take what remains.
constexpr int kColumnWidths[store::kResultColumnCount - 1] = {55, 85, 80, 380, 130, 80, 190};
// Rows shown at once while the whole list is read: more than a screen holds.
constexpr std::size_t kPreviewRows = 200;

}  // namespace

ResultsWindow::ResultsWindow(const AppContext& context, Exporter exporter, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), exporter_(std::move(exporter)) {
  setObjectName("ResultsWindow");
  // The window is deleted once closed; closeEvent() stops its jobs first.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Resultados de la búsqueda"));
  setFont(arialFont(8.25));

  countLabel_ = new QLabel(this);
  countLabel_->setObjectName("resultsCountLabel");
  countLabel_->setFont(arialFont(8.25, true));
  // Pages are read on the window's own pool, beside the index and detail jobs.
  model_ = new ResultsModel(this, &pool_);
  table_ = new QTableView(this);
  table_->setObjectName("resultsTable");
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(true);  // a title shows its distinctive part on two lines
  table_->setTextElideMode(Qt::ElideRight);
  table_->setTabKeyNavigation(false);  // Tab leaves the list for the pane and the buttons
  table_->verticalHeader()->hide();
  // Every row two lines high: the view never measures rows, so a long list is ready at once.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Two lines of text plus 6 pixels. A line spacing of 14 gives rows 34 pixels high.
  table_->verticalHeader()->setDefaultSectionSize(2 * table_->fontMetrics().lineSpacing() + 6);
  // kColumnWidths has one entry fewer than the columns: the last one stretches.
  for (int column = 0; column < store::kResultColumnCount - 1; ++column)
    table_->setColumnWidth(column, kColumnWidths[column]);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);  // the search's order
  // sortRequested is connected only further down, so any sort request that enabling sorting may
  // cause now reaches no readIndex() while there is no plan yet.
  table_->setSortingEnabled(true);
  table_->setAccessibleName(QStringLiteral("Iniciativas encontradas"));
  pane_ = new InitiativePane(this);
  pane_->showNote(QStringLiteral("Elija una iniciativa de la lista para leerla aquí."));

  openButton_ = new QPushButton(QStringLiteral("Abrir el &documento"), this);
  openButton_->setObjectName("openDocumentButton");
  exportButton_ = new QPushButton(QStringLiteral("&Exportar"), this);
  exportButton_->setObjectName("exportButton");
  closeButton_ = new QPushButton(QStringLiteral("&Cerrar"), this);
  closeButton_->setObjectName("closeResultsButton");
  for (QPushButton* button : {openButton_, exportButton_, closeButton_})
    button->setAutoDefault(false);

  // Entry 0 is the search's order; then each column up and down.
  orderList_ = new QComboBox(this);
  orderList_->setObjectName("resultsOrderList");
  orderList_->addItem(QStringLiteral("Orden de la búsqueda"));
  // Column c gets entries 1 + 2c (ascending) and 2 + 2c (descending), so column 3 gets entries 7
  // and 8.
  for (const char* title : store::kResultColumnTitles) {
    orderList_->addItem(QString::fromUtf8(title) + QStringLiteral(", ascendente"));
    orderList_->addItem(QString::fromUtf8(title) + QStringLiteral(", descendente"));
  }
  auto* orderLabel = new QLabel(QStringLiteral("&Ordenar por:"), this);
  // The label's mnemonic moves the focus to the order list.
  orderLabel->setBuddy(orderList_);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(orderLabel);
  buttons->addWidget(orderList_);
  buttons->addStretch();
  buttons->addWidget(openButton_);
  buttons->addWidget(exportButton_);
  buttons->addWidget(closeButton_);
  // The list above, the selected initiative below; the user moves the border between them.
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("resultsSplitter");
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(table_);
  splitter->addWidget(pane_);
  // Extra height is shared three to two between the list and the pane.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(countLabel_);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);
  QWidget::setTabOrder(table_, pane_);
  QWidget::setTabOrder(pane_, orderList_);
  QWidget::setTabOrder(orderList_, openButton_);
  QWidget::setTabOrder(openButton_, exportButton_);
  QWidget::setTabOrder(exportButton_, closeButton_);
  enterClicksFocusedButtons(this);

  // Enter or a double click on a row opens its document.
  connect(table_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { openDocument(index.row()); });
  connect(openButton_, &QPushButton::clicked, this,
          [this] { openDocument(table_->currentIndex().row()); });
  connect(pane_, &InitiativePane::documentRequested, this,
          [this] { openDocument(table_->currentIndex().row()); });
  // Every move of the current row starts a detail read for the new row.
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { readDetail(current.row()); });
  connect(exportButton_, &QPushButton::clicked, this, [this] {
    // Before showResults() there is no plan, and the button does nothing.
    if (exporter_ && plan_) exporter_(plan_->criteria(), vocabulary_);
  });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
  // With sorting enabled, a heading click makes the view call the model's sort(), which arrives
  // here with the column and order.
  connect(model_, &ResultsModel::sortRequested, this, &ResultsWindow::readIndex);
  // The entry becomes a heading indicator; with sorting on, the view then asks the model to sort,
  // so the list is read again. Entry 8 gives column (8 - 1) / 2 = 3, and being even, descending.
  connect(orderList_, &QComboBox::activated, this, [this](int entry) {
    table_->horizontalHeader()->setSortIndicator(
        entry == 0 ? -1 : (entry - 1) / 2,
        entry % 2 == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
  });
  connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this](int column, Qt::SortOrder order) {
            // The fragment column has no order of its own: its indicator is reset to none, which
            // calls this handler again with -1 and selects entry 0.
            if (column >= store::kResultColumnCount) {
              table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
              return;
            }
            // The inverse of the entry mapping: column 3 descending gives 1 + 6 + 1 = 8.
            orderList_->setCurrentIndex(
                column < 0 ? 0 : 1 + 2 * column + (order == Qt::DescendingOrder));
          });
  // A page of the list that cannot be read is told in a message.
  connect(model_, &ResultsModel::readFailed, this,
          [this](const QString& message) { showMessage(this, MessageIcon::Critical, message); });

  // As large as the list deserves, inside the screen's work area.
  const QRect area = screen()->availableGeometry();
  // The work area less margins, up to 1160 by 620. A 1366 by 728 area gives 1160 by 620.
  resize(std::min(area.width() - 40, 1160), std::min(area.height() - 60, 620));
  // Centred in the work area.
  move(area.center() - rect().center());
}

void ResultsWindow::showResults(const store::SearchCriteria& criteria,
                                std::shared_ptr<const store::QuestionVocabulary> vocabulary) {
  vocabulary_ = std::move(vocabulary);
  // The plan is made in relevance order; ranking() tells whether entry 0 reads «Relevancia».
  plan_ = std::make_shared<const store::SearchPlan>(criteria, store::SearchOrder::Relevance,
                                                    vocabulary_.get());
  orderList_->setItemText(
      0, plan_->ranking() ? QStringLiteral("Relevancia") : QStringLiteral("Orden de la búsqueda"));
  {
    // Without the blocker, the reset indicator would make the view ask for a sort, and so a second
    // readIndex().
    const QSignalBlocker quiet(table_->horizontalHeader());  // the order is read just below
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  }
  orderList_->setCurrentIndex(0);
  readIndex(-1, Qt::AscendingOrder);
}

void ResultsWindow::readIndex(int column, Qt::SortOrder order) {
  // The fragment column gives the search's own order.
  if (column >= store::kResultColumnCount) column = -1;  // the fragments have no order of their own
  std::optional<store::ListOrder> listOrder;
  if (column >= 0)
    listOrder =
        store::ListOrder{static_cast<store::ResultColumn>(column), order == Qt::DescendingOrder};
  const std::string dbPath = context_.dbPath();
  // A preview from an earlier order must not show over this one.
  previewJob_.cancel();
  // The first rows of the file are the first rows of the list only in the file's own order. With a
  // column order or relevance ranking, there is no preview.
  if (!listOrder && !plan_->ranking()) {
    // The first rows at once, in the order the file holds them; the whole list replaces them.
    previewJob_.start(
        [this, dbPath, plan = plan_](database::QueryWatch* watch) -> BackgroundJob::Delivery {
          try {
            auto index = std::make_shared<const store::ResultIndex>(
                store::ResultIndex::readFirst(dbPath, *plan, kPreviewRows, watch));
            auto reader = std::make_shared<store::ResultReader>(dbPath, plan);
            return [this, index, reader] {
              // If the whole index has already been delivered, a late preview is dropped rather
              // than replace it.
              if (indexJob_.running()) showIndex(index, reader);
            };
          } catch (const std::exception&) {
            // A failed preview shows nothing; the whole index reports any error itself.
            return {};  // the whole list tells
          }
        });
  }
  indexJob_.start(
      [this, dbPath, plan = plan_,
       listOrder](database::QueryWatch* watch) -> BackgroundJob::Delivery {
        auto index = std::make_shared<const store::ResultIndex>(
            store::ResultIndex::read(dbPath, *plan, listOrder, watch));
        auto reader = std::make_shared<store::ResultReader>(dbPath, plan);
        // The count line gives initiatives, records and whether the criteria find almost
        // everything.
        const store::SearchCount count{static_cast<long long>(index->initiatives()),
                                       static_cast<long long>(index->records()),
                                       store::findsAlmostAll(dbPath, *plan, watch)};
        return [this, index, reader, count] {
          // The whole list replaces the preview, and a preview still running is stopped.
          previewJob_.cancel();
          showIndex(index, reader);
          showState(matchCountText(count));
        };
      },
      [this](const QString& message) {
        showState(QStringLiteral("No se pudieron leer los resultados."));
        showMessage(this, MessageIcon::Critical, message);
      });
  // Shown as soon as the reads start; the delivered count replaces it.
  showState(QStringLiteral("Leyendo los resultados…"));
}

// The row in hand stays in hand when the first rows give way to the whole list.
void ResultsWindow::showIndex(std::shared_ptr<const store::ResultIndex> index,
                              std::shared_ptr<store::ResultReader> reader) {
  // An invalid current index has row -1, so a first show starts on row 0.
  const int current = std::max(0, table_->currentIndex().row());
  const int column = std::max(0, table_->currentIndex().column());
  // The column count before the new list, to tell when the fragment column first appears.
  const int columns = model_->columnCount();
  index_ = index;
  reader_ = reader;
  model_->show(index, std::move(reader));
  // The fragments, which say why a row was found, come right after the title.
  if (model_->columnCount() != columns && model_->columnCount() > store::kResultColumnCount) {
    // The topics column, no longer the last visible one, gets a width of its own.
    table_->setColumnWidth(store::kResultColumnCount - 1, 220);
    table_->setColumnWidth(ResultsModel::kFragmentColumn, 300);
    QHeaderView* header = table_->horizontalHeader();
    header->moveSection(header->visualIndex(ResultsModel::kFragmentColumn),
                        header->visualIndex(static_cast<int>(store::ResultColumn::Titulo)) + 1);
  }
  // An empty list has nothing to export or open.
  exportButton_->setEnabled(index->initiatives() > 0);
  openButton_->setEnabled(index->initiatives() > 0);
  if (model_->rowCount() > 0) {
    // The row in hand is clamped to the new list: row 250 in a list of 120 becomes row 119.
    table_->setCurrentIndex(model_->index(std::min(current, model_->rowCount() - 1), column));
    // The pane is read for the restored row.
    readDetail(table_->currentIndex().row());
  } else {
    pane_->showNote(QStringLiteral("Ninguna iniciativa."));
  }
}

// The selected initiative, read off the window's thread; a newer selection replaces it.
void ResultsWindow::readDetail(int row) {
  // No list yet, or no row selected.
  if (row < 0 || !index_ || !reader_) return;
  // The detail is read from the index and reader in hand at the time of the request, copied into
  // the job.
  detailJob_.start([this, row, index = index_,
                    reader = reader_](database::QueryWatch*) -> BackgroundJob::Delivery {
    try {
      return [this, detail = reader->readDetail(*index, static_cast<std::size_t>(row))] {
        pane_->showDetail(detail);
      };
    } catch (const std::exception&) {
      // Any error reading the detail leaves a note in the pane instead.
      return [this] { pane_->showNote(QStringLiteral("No se pudo leer la iniciativa.")); };
    }
  });
}

void ResultsWindow::showState(const QString& text) { countLabel_->setText(text); }

void ResultsWindow::openDocument(int row) {
  // A row whose page has not arrived gives an empty row with no records, and nothing opens.
  const store::InitiativeRow initiative = model_->initiative(row);
  if (initiative.records == 0) return;
  // Beside the database searched first, then beside the program.
  const std::string programTarget =
      exporting::documentTarget(context_.programFolder, initiative.codigo, initiative.legislatura);
  const std::string target =
      exporting::DocumentFolders(context_.dbPath(), context_.programFolder).locate(programTarget);
  const QString file = QString::fromStdString(target);
  const QString code = QString::fromStdString(initiative.codigo);
  // When the located path is still the one in the program folder and staysInFolder rejects it, a
  // warning is shown and no file is looked for.
  if (target == programTarget && !exporting::staysInFolder(target, context_.programFolder)) {
    showMessage(
        this, MessageIcon::Warning,
        QStringLiteral("La iniciativa «%1» no tiene un documento en la carpeta del programa.")
            .arg(code));
  } else if (std::error_code error; !std::filesystem::is_regular_file(target, error)) {
    showMessage(
        this, MessageIcon::Warning,
        QStringLiteral("No se encontró el documento de la iniciativa «%1»: falta el archivo «%2».")
            .arg(code, file));
  } else if (!context_.opener || !context_.opener->open(target)) {
    showMessage(this, MessageIcon::Warning,
                QStringLiteral("No se pudo abrir el documento «%1».").arg(file));
  }
}

// All three jobs are stopped before the window is accepted for closing, and so before it is
// deleted.
void ResultsWindow::closeEvent(QCloseEvent* event) {
  indexJob_.cancel();
  previewJob_.cancel();
  detailJob_.cancel();
  event->accept();
}

}  // namespace ui
