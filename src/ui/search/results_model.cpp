/*
 * Feeds a table view from a shared result index and reader, reading rows in pages of kPageRows on
 * a background job. data(), initiative() and rowRead() all go through page(). It returns a kept
 * page and moves it to the front of the most-recently-used list, or queues the page number in
 * wanted_ and starts readNextPage() when no read is running. Each finished read lands in keep(),
 * which stores the page, drops the least recently used one beyond kKeptPages, tells the view which
 * rows changed and starts the next queued read. show() resets all of this, and a failed read stops
 * further requests until the next show().
 */
#include "ui/search/results_model.h"

#include <QRegularExpression>

#include <algorithm>

#include "database/database.h"

namespace ui {

void ResultsModel::show(std::shared_ptr<const store::ResultIndex> index,
                        std::shared_ptr<store::ResultReader> reader) {
  beginResetModel();
  // The queue and the kept pages belong to the previous index, so they are emptied together with
  // the read in flight. failed_ is reset so the new list can be read again.
  pageJob_.cancel();
  wanted_.clear();
  index_ = std::move(index);
  reader_ = std::move(reader);
  pages_.clear();
  failed_ = false;
  endResetModel();
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
  // One row per initiative of the index; with no index there are no rows.
  return parent.isValid() || !index_ ? 0 : static_cast<int>(index_->initiatives());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // The fragment column exists only while the reader shows fragments, one past the list's own
  // columns.
  return store::kResultColumnCount + (reader_ && reader_->showsFragments() ? 1 : 0);
}

const std::vector<store::InitiativeRow>* ResultsModel::page(std::size_t number) const {
  for (auto kept = pages_.begin(); kept != pages_.end(); ++kept) {
    if (kept->number != number) continue;
    // splice relinks the node without copying its rows, and list nodes never move, so the returned
    // pointer stays valid until that page is evicted.
    pages_.splice(pages_.begin(), pages_, kept);
    return &pages_.front().rows;
  }
  if (!index_ || !reader_ || failed_) return nullptr;
  // A page already queued or being read is not asked for again. For example, the view asking
  // data() for the hundred cells of page 3 queues it only once.
  const bool asked = std::find(wanted_.begin(), wanted_.end(), number) != wanted_.end() ||
                     (pageJob_.running() && readingPage_ == number);
  if (!asked) {
    wanted_.push_back(number);
    // Only one read runs at a time; numbers asked for meanwhile wait in wanted_ until keep()
    // starts the next one.
    if (!pageJob_.running()) readNextPage();
  }
  return nullptr;
}

// The pages are read one after another, in the order the view asked for them.
void ResultsModel::readNextPage() const {
  if (wanted_.empty()) return;
  readingPage_ = wanted_.front();
  wanted_.pop_front();
  // page() is const because data() is, yet reading changes the model's state.
  auto* self = const_cast<ResultsModel*>(this);  // the page arrives through the model's own slot
  pageJob_.start([self, number = readingPage_, index = index_,
                  reader = reader_](database::QueryWatch*) -> BackgroundJob::Delivery {
    try {
      // The worker holds its own copies of the index and reader, so show() replacing them does not
      // pull them from under a running read. Page 3 asks for rows 300 to 399.
      return [self, number, rows = reader->read(*index, number * kPageRows, kPageRows)]() mutable {
        self->keep(number, std::move(rows));
      };
    } catch (const database::DatabaseError& error) {
      // After a failure the queue is emptied and page() asks for nothing more, so titles show
      // empty instead of the placeholder.
      return [self, message = QString::fromStdString(error.what())] {
        self->failed_ = true;
        self->wanted_.clear();
        emit self->readFailed(message);
      };
    }
  });
}

void ResultsModel::keep(std::size_t number, std::vector<store::InitiativeRow> rows) {
  pages_.push_front({number, std::move(rows)});
  // Used pages are spliced to the front and new ones pushed there, so the back is the least
  // recently used.
  if (pages_.size() > kKeptPages) pages_.pop_back();
  const int first = static_cast<int>(number * kPageRows);
  // The last page may be short. With 250 rows, page 2 gives first = 200 and last = min(250, 300) -
  // 1 = 249.
  const int last = std::min(rowCount(), first + kPageRows) - 1;
  // last < first when the page starts at or beyond the row count; nothing is signalled then.
  if (last >= first) emit dataChanged(index(first, 0), index(last, columnCount() - 1));
  // Keeps draining the queue of pages asked for while this one was read.
  readNextPage();
}

bool ResultsModel::rowRead(int row) const {
  // Asking whether a row is read also requests its page through page().
  return row >= 0 && row < rowCount() && page(static_cast<std::size_t>(row) / kPageRows);
}

store::InitiativeRow ResultsModel::initiative(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const auto* rows = page(static_cast<std::size_t>(row) / kPageRows);
  const std::size_t at = static_cast<std::size_t>(row) % kPageRows;
  // A reader that returned fewer rows than asked leaves some positions without a row; they give an
  // empty row.
  return rows && at < rows->size() ? (*rows)[at] : store::InitiativeRow{};
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  // Only display text and tool tips are given; every other role is empty.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const auto* rows = page(static_cast<std::size_t>(index.row()) / kPageRows);
  const std::size_t at = static_cast<std::size_t>(index.row()) % kPageRows;
  if (!rows) {
    const bool title = index.column() == static_cast<int>(store::ResultColumn::Titulo);
    // While its page is on its way only the title cell says so, and after a failed read nothing is
    // shown.
    return role == Qt::DisplayRole && title && !failed_ ? QVariant(kPlaceholder) : QVariant();
  }
  if (at >= rows->size()) return {};
  const store::InitiativeRow& row = (*rows)[at];
  // Indexed by column number, so this order must follow the list's column order, with the fragment
  // last.
  const std::string* fields[] = {&row.folio,  &row.codigo,   &row.legislatura,
                                 &row.titulo, &row.partidos, &row.fecha,
                                 &row.estado, &row.temas,    &row.fragmento};
  const QString text = QString::fromStdString(*fields[index.column()]);
  // Long titles and topics are read whole in the tool tip.
  if (role == Qt::ToolTipRole) return text.size() > 40 ? text : QVariant();
  // The tool tip above keeps the whole text; only the cell shortens the title.
  return index.column() == static_cast<int>(store::ResultColumn::Titulo) ? distinctiveTitle(text)
                                                                         : text;
}

// The opening matches words from reforma, adiciona, deroga and modifica, repeated and joined by «,
// », « y », «, y » or a space. So «Que reforma y adiciona diversas disposiciones de la Ley X»
// becomes «…de la Ley X», and a title without that opening is returned unchanged.
QString distinctiveTitle(const QString& title) {
  // Nearly every title opens so; what follows (the law, the subject) tells them apart.
  static const QRegularExpression opening(
      QStringLiteral("^Que (?:(?:reforma|adiciona|deroga|modifica)(?:,? y |, | )?)+"
                     "diversas disposiciones "));
  const QRegularExpressionMatch match = opening.match(title);
  return match.hasMatch() ? QStringLiteral("…") + title.mid(match.capturedEnd()) : title;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row numbers in the vertical header count from 1.
  if (orientation == Qt::Vertical) return section + 1;
  if (section == kFragmentColumn) return QStringLiteral("Fragmento");
  return section >= 0 && section < store::kResultColumnCount
             ? QString::fromUtf8(store::kResultColumnTitles[section])
             : QVariant();
}

// The model does not reorder itself: the window reads the index again in the new order and hands
// it back through show().
void ResultsModel::sort(int column, Qt::SortOrder order) { emit sortRequested(column, order); }

}  // namespace ui
