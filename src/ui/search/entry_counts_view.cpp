#include "ui/search/entry_counts_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "ui/search/match_count_text.h"

namespace ui {

namespace {

// The numbers live in the drawing, not in the list's entries: changing an entry's data would
// rewrite the text typed into an editable list and count the criteria again.
class EntryCountDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  std::vector<long long> counts;

  QString shownText(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option.text;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= counts.size()) return;
    const long long count = counts[static_cast<std::size_t>(index.row())];
    option->text += QStringLiteral(" (") + spanishNumber(count) + QLatin1Char(')');
    if (count == 0) {
      const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
      option->palette.setColor(QPalette::Text, grey);
      option->palette.setColor(QPalette::WindowText, grey);
    }
  }
};

}  // namespace

QString spokenEntry(const QString& entry, long long count) {
  if (count == 0) return entry + QStringLiteral(", ninguna iniciativa");
  return entry + QStringLiteral(", ") + spanishNumber(count) +
         (count == 1 ? QStringLiteral(" iniciativa") : QStringLiteral(" iniciativas"));
}

void letListShowEntryCounts(QComboBox* list) {
  list->setItemDelegate(new EntryCountDelegate(list));
}

void showEntryCounts(QComboBox* list, const std::vector<long long>& counts) {
  auto* delegate = dynamic_cast<EntryCountDelegate*>(list->itemDelegate());
  if (!delegate) return;
  delegate->counts =
      counts.size() == static_cast<std::size_t>(list->count()) ? counts : std::vector<long long>{};
  {
    // A screen reader hears the number with the entry. The model says nothing of the change: a
    // list told that its current entry changed would rewrite the text typed into it, and no one
    // draws this role (the reader asks for it when it reads the entry).
    const QSignalBlocker quiet(list->model());
    for (int row = 0; row < list->count(); ++row)
      list->setItemData(
          row,
          delegate->counts.empty()
              ? QVariant()
              : QVariant(spokenEntry(list->itemText(row),
                                     delegate->counts[static_cast<std::size_t>(row)])),
          Qt::AccessibleTextRole);
  }
  list->view()->viewport()->update();
}

}  // namespace ui

namespace ui {

QString shownEntryText(const QComboBox* list, int row) {
  const auto* delegate = dynamic_cast<const EntryCountDelegate*>(list->itemDelegate());
  const QModelIndex index = list->model()->index(row, list->modelColumn());
  return delegate ? delegate->shownText(index) : list->itemText(row);
}

}  // namespace ui
