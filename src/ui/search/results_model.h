#pragma once
// The rows of the results list for a table view, read a page at a time as the view shows
// them, off the window's thread: a row whose page is on its way shows a placeholder until the
// page arrives. A few pages are kept; a page scrolled away is read again when it comes back, so
// that a list of a million records holds its index and some hundred rows, never the records.
#include <QAbstractTableModel>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "store/result_list.h"
#include "ui/common/background_job.h"

namespace ui {

class ResultsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kPageRows = 100;
  static constexpr std::size_t kKeptPages = 8;
  // After the list's own columns, when the reader gives fragments: the text around the words
  // of a broad keyword, those words between «».
  static constexpr int kFragmentColumn = store::kResultColumnCount;

  // What a row shows in its title while its page is on its way.
  static inline const QString kPlaceholder = QStringLiteral("Leyendo…");

  // Pages are read on `pool` (the application's shared pool when null).
  explicit ResultsModel(QObject* parent = nullptr, QThreadPool* pool = nullptr)
      : QAbstractTableModel(parent), pageJob_(this, pool) {}

  // Shows the initiatives of `index`, read through `reader` (both may be null: no rows).
  void show(std::shared_ptr<const store::ResultIndex> index,
            std::shared_ptr<store::ResultReader> reader);
  // The initiative of a row; empty (no records) while its page is on its way or when it cannot
  // be read.
  store::InitiativeRow initiative(int row) const;
  // Whether the row's page has arrived (asking for it when not).
  bool rowRead(int row) const;
  const store::ResultIndex* resultIndex() const { return index_.get(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // Asks for the list in another order: the window reads the index again (column -1: the
  // search's own order).
  void sort(int column, Qt::SortOrder order) override;

 signals:
  void sortRequested(int column, Qt::SortOrder order);
  // A page could not be read; the message is in Spanish.
  void readFailed(const QString& message) const;

 private:
  // The page when it is kept; otherwise asks for it and gives nothing.
  const std::vector<store::InitiativeRow>* page(std::size_t number) const;
  void readNextPage() const;
  void keep(std::size_t number, std::vector<store::InitiativeRow> rows);

  std::shared_ptr<const store::ResultIndex> index_;
  std::shared_ptr<store::ResultReader> reader_;
  struct Page {
    std::size_t number;
    std::vector<store::InitiativeRow> rows;
  };
  mutable std::list<Page> pages_;           // most recently used first
  mutable std::deque<std::size_t> wanted_;  // pages asked for, not yet being read
  mutable BackgroundJob pageJob_;           // reads one page at a time
  mutable std::size_t readingPage_ = 0;
  mutable bool failed_ = false;  // told once per list
};

// A title as the list shows it: the opening that nearly every title shares («Que reforma y
// adiciona diversas disposiciones») replaced by «…»; the tool tip and the pane keep it whole.
QString distinctiveTitle(const QString& title);

}  // namespace ui
