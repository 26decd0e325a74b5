/*
 * Replaces the accessible interface of a calendar's day grid with one that names each day cell by
 * its full date. speakFullDates installs the factory once and marks the calendar with a property.
 * The factory builds a DayGrid only for a table view whose parent carries that mark. The grid
 * creates and registers DayCell children lazily, numbered row * columns + column. dateOfCell turns
 * a cell's day number into a date by its row.
 */
#include "ui/datepicker/calendar_day_names.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPointer>
#include <QTableView>

namespace ui {
namespace {

constexpr const char* kSpeaksFullDates = "speaksFullDates";

QTableView* gridOf(const QCalendarWidget* calendar) { return calendar->findChild<QTableView*>(); }

// One day of the grid. The grid's view announces a move of its current cell as the focus
// moving to child row * columns + column (its headers are hidden); these are those children.
class DayCell : public QAccessibleInterface {
 public:
  DayCell(QTableView* view, int row, int column) : view_(view), row_(row), column_(column) {}

  // A cell becomes invalid once its view is destroyed, when the QPointer turns null, or while the
  // view has no model.
  bool isValid() const override { return view_ && view_->model(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(view_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override {
    // Row 0 holds the day names, which is why it is a column header with no focus or selection
    // state.
    return row_ == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
  }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !isValid()) return {};
    const QModelIndex cell = index();
    const auto* calendar = qobject_cast<const QCalendarWidget*>(view_->parentWidget());
    const QDate date = calendar ? dateOfCell(calendar, cell) : QDate();
    // Falls back to the cell's own text when no date can be derived, as for the day names.
    return date.isValid() ? spokenDate(date) : cell.data().toString();
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = view_->visualRect(index());
    // visualRect is in viewport coordinates, while the accessible rectangle must be global.
    return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid() || row_ == 0) return state;
    const QModelIndex cell = index();
    state.focusable = state.selectable = true;
    state.focused = view_->hasFocus() && view_->currentIndex() == cell;
    state.selected = view_->selectionModel() && view_->selectionModel()->isSelected(cell);
    return state;
  }

 private:
  QModelIndex index() const { return view_->model()->index(row_, column_); }

  QPointer<QTableView> view_;
  int row_, column_;
};

// The grid, with one child a cell.
class DayGrid : public QAccessibleWidget {
 public:
  explicit DayGrid(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}
  // The cells were registered with QAccessible, so the grid must delete them by id when it goes.
  ~DayGrid() override {
    for (QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override {
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount() * model->columnCount() : 0;
  }

  QAccessibleInterface* child(int index) const override {
    const QAbstractItemModel* model = view()->model();
    if (!model || index < 0 || index >= childCount()) return nullptr;
    // Reusing the registered cell keeps one interface and one id for each index across queries.
    if (const auto known = cells_.constFind(index); known != cells_.constEnd())
      return QAccessible::accessibleInterface(*known);
    // In a seven-column grid, index 10 is row 1, column 3.
    auto* cell = new DayCell(view(), index / model->columnCount(), index % model->columnCount());
    cells_.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    for (auto cell = cells_.constBegin(); cell != cells_.constEnd(); ++cell)
      if (QAccessible::accessibleInterface(cell.value()) == child) return cell.key();
    return -1;
  }

  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid()) return nullptr;
    // Uses the same numbering as child(), so this is the cell the view's focus announcement names.
    return child(current.row() * view()->model()->columnCount() + current.column());
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row() * view()->model()->columnCount() + at.column()) : nullptr;
  }

 private:
  QTableView* view() const { return static_cast<QTableView*>(widget()); }

  mutable QHash<int, QAccessible::Id> cells_;
};

QAccessibleInterface* dayGridFactory(const QString&, QObject* object) {
  auto* view = qobject_cast<QTableView*>(object);
  // Returning null for any other table view lets Qt use its own interface for it.
  if (!view || !view->parentWidget() || !view->parentWidget()->property(kSpeaksFullDates).toBool())
    return nullptr;
  return new DayGrid(view);
}

}  // namespace

// The grid shows six weeks: a week of the month before when the month starts on the first
// day of a week, and the days after the month in the last rows. Row 0 holds the day names.
QDate dateOfCell(const QCalendarWidget* calendar, const QModelIndex& cell) {
  bool number = false;
  const int day = cell.data().toInt(&number);
  // Row 0, and any cell whose data is not a number, give an invalid date.
  if (!number || cell.row() == 0) return {};
  const QDate shown(calendar->yearShown(), calendar->monthShown(), 1);
  // A number above 14 in rows 1 and 2 can only be the month before. With March 2007 shown, a 26 in
  // row 1 is February 1 plus 25 days, 26 February.
  if (cell.row() <= 2 && day > 14) return shown.addMonths(-1).addDays(day - 1);
  // A number below 15 in row 4 or later belongs to the next month. A 3 in row 6 is the third of
  // the month after the one shown.
  if (cell.row() >= 4 && day < 15) return shown.addMonths(1).addDays(day - 1);
  return shown.addDays(day - 1);
}

QString spokenDate(const QDate& date) {
  return QLocale(QLocale::Spanish, QLocale::Mexico)
      .toString(date, QStringLiteral("d 'de' MMMM 'de' yyyy"));
}

void speakFullDates(QCalendarWidget* calendar) {
  // The static initializer runs the installation only on the first call, however many calendars
  // use it.
  static const bool installed = [] {
    QAccessible::installFactory(dayGridFactory);
    return true;
  }();
  (void)installed;
  calendar->setProperty(kSpeaksFullDates, true);
  // An interface that the grid was given before, when the calendar set its first day, gives
  // way to one that speaks the dates.
  QTableView* grid = gridOf(calendar);
  if (grid) grid->setAccessibleName(QStringLiteral("Días del mes"));
  // Deleting the cached interface makes the next query go through the factory again, now that the
  // property is set. This is done only while accessibility is active.
  if (grid && QAccessible::isActive())
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(grid)));
}

}  // namespace ui
