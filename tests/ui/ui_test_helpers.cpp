#include "ui_test_helpers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "ui/datepicker/calendar_drop_down.h"

namespace ui_testing {

void whenCalendarOpens(QWidget* parent, std::function<void(ui::CalendarDropDown*)> driver) {
  QTimer::singleShot(0, [parent, driver] {
    ui::CalendarDropDown* calendar = nullptr;
    for (auto* open : parent->findChildren<ui::CalendarDropDown*>())
      if (open->isVisible()) calendar = open;
    if (!calendar) {
      whenCalendarOpens(parent, driver);  // not shown yet: try again on the next turn
      return;
    }
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    driver(calendar);
  });
}

QWidget* calendarGrid(ui::CalendarDropDown* calendar) {
  return calendar->calendar()->findChild<QTableView*>()->viewport();
}

QPoint dayCell(ui::CalendarDropDown* calendar, const QDate& date) {
  auto* view = calendar->calendar()->findChild<QTableView*>();
  const QAbstractItemModel* model = view->model();
  // Row 0 holds the day names. Days of the previous month can only be in the first week row
  // and are high numbers; days of the next month only in the last rows and are low numbers.
  const int firstRow = date.day() >= 15 ? 2 : 1;
  for (int row = firstRow; row < model->rowCount(); ++row)
    for (int column = 0; column < model->columnCount(); ++column) {
      const QModelIndex index = model->index(row, column);
      if (model->data(index).toInt() == date.day()) return view->visualRect(index).center();
    }
  return {};
}

void clickDay(ui::CalendarDropDown* calendar, const QDate& date) {
  calendar->calendar()->setCurrentPage(date.year(), date.month());
  QTest::mouseClick(calendarGrid(calendar), Qt::LeftButton, {}, dayCell(calendar, date));
}

// As a user's key: to the widget with the focus, which must be in the drop-down.
void pressKey(ui::CalendarDropDown* calendar, int key) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus && calendar->isAncestorOf(focus));
  QTest::keyClick(focus, static_cast<Qt::Key>(key));
}

}  // namespace ui_testing
