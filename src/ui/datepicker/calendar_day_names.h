#pragma once
// What a screen reader hears on the calendar's days: each day with its full date ("15 de marzo
// de 2007"), where the calendar's own grid says only the day's number.
#include <QDate>

class QCalendarWidget;
class QModelIndex;

namespace ui {

// The date a cell of the calendar's grid shows (invalid for the row of day names).
QDate dateOfCell(const QCalendarWidget* calendar, const QModelIndex& cell);

// "15 de marzo de 2007".
QString spokenDate(const QDate& date);

// Makes the grid of `calendar` read its days with their full dates.
void speakFullDates(QCalendarWidget* calendar);

}  // namespace ui
