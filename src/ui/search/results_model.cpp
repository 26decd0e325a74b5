#include "ui/search/results_model.h"

#include "database/database.h"

namespace ui {

void ResultsModel::show(std::shared_ptr<const store::ResultIndex> index,
                        std::shared_ptr<store::ResultReader> reader) {
  beginResetModel();
  index_ = std::move(index);
  reader_ = std::move(reader);
  pages_.clear();
  failed_ = false;
  endResetModel();
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !index_ ? 0 : static_cast<int>(index_->initiatives());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return store::kResultColumnCount + (reader_ && reader_->showsFragments() ? 1 : 0);
}

const std::vector<store::InitiativeRow>* ResultsModel::page(std::size_t number) const {
  for (auto kept = pages_.begin(); kept != pages_.end(); ++kept) {
    if (kept->number != number) continue;
    pages_.splice(pages_.begin(), pages_, kept);
    return &pages_.front().rows;
  }
  if (!index_ || !reader_ || failed_) return nullptr;
  try {
    auto rows = reader_->read(*index_, number * kPageRows, kPageRows);
    pages_.push_front({number, std::move(rows)});
    if (pages_.size() > kKeptPages) pages_.pop_back();
    return &pages_.front().rows;
  } catch (const database::DatabaseError& error) {
    failed_ = true;
    emit readFailed(QString::fromStdString(error.what()));
    return nullptr;
  }
}

store::InitiativeRow ResultsModel::initiative(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const auto* rows = page(static_cast<std::size_t>(row) / kPageRows);
  const std::size_t at = static_cast<std::size_t>(row) % kPageRows;
  return rows && at < rows->size() ? (*rows)[at] : store::InitiativeRow{};
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const auto* rows = page(static_cast<std::size_t>(index.row()) / kPageRows);
  const std::size_t at = static_cast<std::size_t>(index.row()) % kPageRows;
  if (!rows || at >= rows->size()) return {};
  const store::InitiativeRow& row = (*rows)[at];
  const std::string* fields[] = {&row.folio,    &row.codigo, &row.legislatura, &row.titulo,
                                 &row.partidos, &row.fecha,  &row.estado,      &row.temas, &row.fragmento};
  const QString text = QString::fromStdString(*fields[index.column()]);
  // Long titles and topics are read whole in the tool tip.
  if (role == Qt::ToolTipRole) return text.size() > 40 ? text : QVariant();
  return text;
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section == kFragmentColumn) return QStringLiteral("Fragmento");
  return section >= 0 && section < store::kResultColumnCount
             ? QString::fromUtf8(store::kResultColumnTitles[section])
             : QVariant();
}

void ResultsModel::sort(int column, Qt::SortOrder order) { emit sortRequested(column, order); }

}  // namespace ui
