#pragma once
// A user's hand on the calendar drop-down.
#include <QPoint>
#include <functional>

class QDate;
class QWidget;

namespace ui {
class CalendarDropDown;
}

namespace ui_testing {

// Runs `driver` on the calendar drop-down as soon as one of `parent`'s is shown;
// schedule it before the click that opens the drop-down.
void whenCalendarOpens(QWidget* parent, std::function<void(ui::CalendarDropDown*)> driver);

// The widget that takes the calendar's keys and presses: the month grid's viewport.
QWidget* calendarGrid(ui::CalendarDropDown* calendar);

// The centre of the cell of `date` in the month the calendar shows.
QPoint dayCell(ui::CalendarDropDown* calendar, const QDate& date);

void clickDay(ui::CalendarDropDown* calendar, const QDate& date);
void pressKey(ui::CalendarDropDown* calendar, int key);

}  // namespace ui_testing
