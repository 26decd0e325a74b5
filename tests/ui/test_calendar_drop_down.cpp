/*
 * Drives CalendarDropDown through QtTest with keys and mouse clicks. Each test arms
 * ui_testing::whenCalendarOpens on the field's window, then calls editDate on a line edit, and the
 * callback works the open drop-down. The checks after editDate already see the field rewritten and
 * the drop-down hidden, so editDate returns only once it has closed. The drop-down opens on the
 * field's date or on 14/03/2007, and Enter or a clicked day writes the date as d/MM/yyyy. Esc, the
 * right button or a click outside write nothing. Placement, accessible names and messages sent to
 * the recording sink are checked too.
 */
#include <QAccessible>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "support/ui_fixtures.h"
#include "ui/datepicker/calendar_day_names.h"
#include "ui/datepicker/calendar_drop_down.h"
#include "ui_test_helpers.h"

using ui::CalendarDropDown;
using ui_testing::RecordingSink;

namespace {

// A date field on a window of its own, at a known place on the screen.
struct FieldWindow {
  QWidget window;
  QLineEdit* field = new QLineEdit(&window);
  // The window and field get fixed coordinates and are shown at once, so the field has a global
  // position for the placement checks. Its 25-pixel height is the offset the drop-down opens below
  // it.
  FieldWindow() {
    window.setGeometry(50, 40, 300, 200);
    field->setGeometry(100, 60, 97, 25);
    window.show();
  }
};

// A successful work-area reading of the given pixels, with 0 as the third member where the failure
// case below uses kNoScreen.
CalendarDropDown::WorkAreaReading workArea(const QRect& pixels) { return {true, pixels, 0}; }

// Looks up a child of the embedded QCalendarWidget by object name; the names passed here are those
// of its navigation bar's buttons.
QWidget* part(CalendarDropDown* calendar, const char* name) {
  return calendar->calendar()->findChild<QWidget*>(name);
}

// Opens the month menu with a click and runs `driver` on it while it is open.
void withMonthMenu(CalendarDropDown* calendar, const std::function<void(QMenu*)>& driver) {
  auto* button = qobject_cast<QToolButton*>(part(calendar, "qt_calendar_monthbutton"));
  // Queued with a zero timer because the click does not return while the menu is open. The timer
  // fires from the menu's own event loop, so the driver sees the menu shown.
  QTimer::singleShot(0, [button, driver] { driver(button->menu()); });
  QTest::mouseClick(button, Qt::LeftButton);
}

QSpinBox* openYearEditor(CalendarDropDown* calendar) {
  // The click opens the year editor; the first QSpinBox under the calendar is returned as the
  // editor the year tests type into.
  QTest::mouseClick(part(calendar, "qt_calendar_yearbutton"), Qt::LeftButton);
  return calendar->calendar()->findChild<QSpinBox*>();
}

}  // namespace

class CalendarDropDownTest : public QObject {
  Q_OBJECT
 private slots:
  // QtTest runs init before every test function, so each one checks only the messages it caused.
  void init() { sink_.messages.clear(); }

  void theTwoDropDownsAreBorderlessAndTheCalendarsSize() {
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate);
    CalendarDropDown endCalendar(CalendarDropDown::Role::EndDate);
    QCOMPARE(startCalendar.objectName(), QString("startDateCalendar"));
    QCOMPARE(endCalendar.objectName(), QString("endDateCalendar"));
    for (CalendarDropDown* dropDown : {&startCalendar, &endCalendar}) {
      QVERIFY(dropDown->windowFlags() & Qt::FramelessWindowHint);
      // Both roles share the fixed 173 by 158 size, and the calendar fills it from the corner.
      QCOMPARE(dropDown->size(), QSize(173, 158));
      QCOMPARE(dropDown->calendar()->geometry(), QRect(0, 0, 173, 158));
      QCOMPARE(dropDown->calendar()->objectName(), QString("calendar"));
    }
  }

  // The date the calendar opens on, and Enter writing it back.
  void opensOnTheFieldsDateOrOnItsLoadDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("shown");
    // When the field's text is empty, not a date, or a day that does not exist, the drop-down
    // falls back to its load date of 14 March 2007.
    QTest::newRow("empty") << "" << QDate(2007, 3, 14);
    QTest::newRow("not a date") << "abc" << QDate(2007, 3, 14);
    QTest::newRow("no such day") << "30/02/2009" << QDate(2007, 3, 14);
    QTest::newRow("a date") << "7/03/2009" << QDate(2009, 3, 7);
    QTest::newRow("two-digit day") << "21/11/2011" << QDate(2011, 11, 21);
  }
  void opensOnTheFieldsDateOrOnItsLoadDate() {
    QFETCH(QString, text);
    QFETCH(QDate, shown);
    FieldWindow w;
    w.field->setText(text);
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    QDate seen;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      seen = calendar->calendar()->selectedDate();
      QCOMPARE(calendar->calendar()->yearShown(), shown.year());
      QCOMPARE(calendar->calendar()->monthShown(), shown.month());
      ui_testing::pressKey(calendar, Qt::Key_Return);
    });
    startCalendar.editDate(w.field);
    QCOMPARE(seen, shown);
    QCOMPARE(startCalendar.isVisible(), false);
    // Return writes the shown date back in d/MM/yyyy, so "7/03/2009" is unchanged and every
    // fallback row ends as "14/03/2007".
    QCOMPARE(w.field->text(), shown.toString("d/MM/yyyy"));
  }

  void enterOnAnEmptyFieldWritesTheLoadDate() {
    FieldWindow w;
    CalendarDropDown endCalendar(CalendarDropDown::Role::EndDate, &w.window);
    ui_testing::whenCalendarOpens(&w.window, [](CalendarDropDown* calendar) {
      ui_testing::pressKey(calendar, Qt::Key_Enter);  // the keypad's Enter
    });
    endCalendar.editDate(w.field);
    // The end-date role falls back to the same load date as the start-date role.
    QCOMPARE(w.field->text(), QString("14/03/2007"));
  }

  void arrowKeysMoveTheDateBeforeEnter() {
    FieldWindow w;
    w.field->setText("7/03/2009");
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    ui_testing::whenCalendarOpens(&w.window, [](CalendarDropDown* calendar) {
      // Right moves a day and Down a week: 7/03 goes to 8/03 and then 15/03, the date written.
      ui_testing::pressKey(calendar, Qt::Key_Right);
      ui_testing::pressKey(calendar, Qt::Key_Down);
      ui_testing::pressKey(calendar, Qt::Key_Return);
    });
    startCalendar.editDate(w.field);
    QCOMPARE(w.field->text(), QString("15/03/2009"));
  }

  // However the user reaches a date, Enter writes the one shown and selected.
  void enterWritesTheDateShownHoweverItWasReached_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("written");
    QTest::newRow("two months on by the arrow") << ""
                                                << "next next"
                                                << "14/05/2007";
    QTest::newRow("a month back, Enter on the arrow") << ""
                                                      << "prev enter-on-arrow"
                                                      << "14/02/2007";
    // Going a month on from 31 January clamps to 28 February 2009, and that clamped day is what
    // Enter writes.
    QTest::newRow("31st to a shorter month") << "31/01/2009"
                                             << "next"
                                             << "28/02/2009";
    // From the fallback 14/03/2007 the menu's seventh action is chosen, giving July with the day
    // kept.
    QTest::newRow("month menu") << ""
                                << "menu"
                                << "14/07/2007";
    QTest::newRow("year editor") << "7/03/2009"
                                 << "year"
                                 << "7/03/2010";
    // No steps: a field with blanks around the slashes is still read, and writing it back drops
    // the blanks and the day's leading zero.
    QTest::newRow("blanks around the slashes") << "01 / 03 / 2009"
                                               << ""
                                               << "1/03/2009";
  }
  void enterWritesTheDateShownHoweverItWasReached() {
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(QString, written);
    FieldWindow w;
    w.field->setText(text);
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    bool openAfterYearEnter = false;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      // Enter goes to the grid's parent by default. After next or prev it is aimed at the arrow
      // just clicked, which the enter-on-arrow row uses.
      QWidget* enterTarget = ui_testing::calendarGrid(calendar)->parentWidget();
      // The enter-on-arrow step matches no branch here; it only changes where Return is sent
      // below.
      for (const QString& step : how.split(' ', Qt::SkipEmptyParts)) {
        if (step == "next" || step == "prev") {
          enterTarget =
              part(calendar, step == "next" ? "qt_calendar_nextmonth" : "qt_calendar_prevmonth");
          QTest::mouseClick(enterTarget, Qt::LeftButton);
        } else if (step == "menu") {
          withMonthMenu(calendar, [](QMenu* menu) {
            QAction* july = menu->actions().at(6);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(july).center());
          });
        } else if (step == "year") {
          QSpinBox* year = openYearEditor(calendar);
          QTest::keyClicks(year, "2010");
          QTest::keyClick(year, Qt::Key_Return);  // takes the year, leaves the drop-down open
          // True only when Return closed the year editor but left the drop-down open. The last
          // check expects that for the year row alone, and it stays false otherwise.
          openAfterYearEnter = calendar->isVisible() && !year->isVisible();
        }
      }
      if (how.contains("enter-on-arrow"))
        QTest::keyClick(enterTarget, Qt::Key_Return);
      else
        ui_testing::pressKey(calendar, Qt::Key_Return);
    });
    QVERIFY(startCalendar.editDate(w.field));
    QCOMPARE(w.field->text(), written);
    QCOMPARE(openAfterYearEnter, how == "year");
  }

  // Esc in the month menu or the year editor closes only that; a click outside the
  // drop-down closes it without writing.
  void escInsideAnEditorOrAClickOutsideWritesNothing() {
    FieldWindow w;
    w.field->setText("7/03/2009");
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    bool menuClosedAlone = false, editorClosedAlone = false;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      QMenu* menu = nullptr;
      withMonthMenu(calendar, [&](QMenu* open) {
        menu = open;
        QTest::keyClick(open, Qt::Key_Escape);
      });
      menuClosedAlone = menu && !menu->isVisible() && calendar->isVisible();
      QSpinBox* year = openYearEditor(calendar);
      QTest::keyClicks(year, "2011");
      QTest::keyClick(year, Qt::Key_Escape);
      // The typed 2011 is dropped by Esc, so the page still shows 2009 after the editor closes.
      editorClosedAlone =
          !year->isVisible() && calendar->isVisible() && calendar->calendar()->yearShown() == 2009;
      // The point 5,5 of the field window lies well left of the field at 100,60, so the click
      // lands outside the drop-down. That closes it without writing and makes editDate return
      // false.
      QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    QVERIFY(!startCalendar.editDate(w.field));
    QVERIFY(menuClosedAlone);
    QVERIFY(editorClosedAlone);
    QVERIFY(!startCalendar.isVisible());
    QCOMPARE(w.field->text(), QString("7/03/2009"));
  }

  void aClickedDayIsWrittenDayMonthYear_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("written");
    // The day is written without a leading zero and the month always with two digits, as the first
    // and third rows show.
    QTest::newRow("one-digit day") << QDate(2010, 3, 5) << "5/03/2010";
    QTest::newRow("last day of the year") << QDate(2009, 12, 31) << "31/12/2009";
    QTest::newRow("first of December") << QDate(2009, 12, 1) << "1/12/2009";
  }
  void aClickedDayIsWrittenDayMonthYear() {
    QFETCH(QDate, day);
    QFETCH(QString, written);
    FieldWindow w;
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    ui_testing::whenCalendarOpens(
        &w.window, [&](CalendarDropDown* calendar) { ui_testing::clickDay(calendar, day); });
    startCalendar.editDate(w.field);
    QCOMPARE(w.field->text(), written);
    QVERIFY(!startCalendar.isVisible());
  }

  void escAndTheRightButtonCloseWithoutWriting_data() {
    QTest::addColumn<bool>("rightClick");
    QTest::addColumn<QString>("text");
    QTest::newRow("Esc, empty field") << false << "";
    QTest::newRow("Esc, a date") << false << "7/03/2009";
    QTest::newRow("right button, a date") << true << "7/03/2009";
    QTest::newRow("right button, not a date") << true << "abc";
  }
  void escAndTheRightButtonCloseWithoutWriting() {
    QFETCH(bool, rightClick);
    QFETCH(QString, text);
    FieldWindow w;
    w.field->setText(text);
    CalendarDropDown endCalendar(CalendarDropDown::Role::EndDate, &w.window);
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      ui_testing::pressKey(calendar, Qt::Key_Right);  // the calendar's own date moves
      // The right click lands on 20 March yet picks nothing. The field keeps its text even when
      // that text is not a date, and Right's move of the calendar's date is lost too.
      if (rightClick)
        QTest::mouseClick(ui_testing::calendarGrid(calendar), Qt::RightButton, {},
                          ui_testing::dayCell(calendar, QDate(2009, 3, 20)));
      else
        ui_testing::pressKey(calendar, Qt::Key_Escape);
    });
    endCalendar.editDate(w.field);
    QVERIFY(!endCalendar.isVisible());
    QCOMPARE(w.field->text(), text);
  }

  void opensUnderTheFieldInsideTheWorkArea() {
    FieldWindow w;
    const QPoint fieldOrigin = w.field->mapToGlobal(QPoint(0, 0));
    CalendarDropDown below(CalendarDropDown::Role::StartDate, &w.window);
    // A work area far larger than the drop-down, so it opens at the field's left edge right under
    // it.
    below.setWorkAreaSource([](const QWidget*) { return workArea(QRect(0, 0, 1000, 700)); });
    QPoint at;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      at = calendar->pos();
      ui_testing::pressKey(calendar, Qt::Key_Escape);
    });
    below.editDate(w.field);
    // 25 pixels of field (375 twips) plus 4 twips below its top: 29 / 15 rounds to nothing.
    QCOMPARE(at, fieldOrigin + QPoint(0, 25));

    // A work area ending just under the field: pushed up to end at its bottom.
    CalendarDropDown pushed(CalendarDropDown::Role::StartDate, &w.window);
    const int bottom = fieldOrigin.y() + 160;  // 25 + 158 would pass it
    pushed.setWorkAreaSource(
        [bottom](const QWidget*) { return workArea(QRect(0, 0, 1000, bottom)); });
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      at = calendar->pos();
      ui_testing::pressKey(calendar, Qt::Key_Escape);
    });
    pushed.editDate(w.field);
    // Pushed up until its 158-pixel height ends at the work area's bottom. The top is the field's
    // y plus 160 less 158, two pixels below the field's top, with x unchanged.
    QCOMPARE(at, QPoint(fieldOrigin.x(), bottom - 158));
    // Neither placement sends a message to the sink.
    QVERIFY(sink_.messages.empty());
  }

  void anUnreadableWorkAreaIsReportedAndTheDropDownGoesToTheCorner() {
    FieldWindow w;
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    startCalendar.setWorkAreaSource([](const QWidget*) {
      return CalendarDropDown::WorkAreaReading{false, {}, CalendarDropDown::kNoScreen};
    });
    // Starts at -1,-1 so the check sees the position the drop-down really took.
    QPoint at(-1, -1);
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      at = calendar->pos();
      ui_testing::clickDay(calendar, QDate(2007, 3, 20));
    });
    startCalendar.editDate(w.field);
    // With no work area to read, the drop-down goes to position 0,0.
    QCOMPARE(at, QPoint(0, 0));
    // The failed reading is reported once, with code 1 in the text and no icon, yet the day
    // clicked is still written.
    QCOMPARE(sink_.messages.size(), std::size_t(1));
    QCOMPARE(sink_.messages[0].text,
             QString::fromUtf8("Error al leer el área de trabajo del sistema. Código: 1"));
    QCOMPARE(sink_.messages[0].icon, ui::MessageIcon::None);
    QCOMPARE(w.field->text(), QString("20/03/2007"));  // the calendar still works
  }

  void aModifiedLeftPressMovesTheWindowAPlainOneDoesNot_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier);
  }
  void aModifiedLeftPressMovesTheWindowAPlainOneDoesNot() {
    QFETCH(Qt::KeyboardModifiers, keys);
    FieldWindow w;
    w.field->setText("7/03/2009");
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    QPoint before, afterMove, afterPlainPress;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      QWidget* grid = ui_testing::calendarGrid(calendar);
      const QPoint day = ui_testing::dayCell(calendar, QDate(2009, 3, 18));
      before = calendar->pos();
      // The press carries the modifier, so the drag moves the drop-down by the mouse's 30 by 20
      // pixels and picks no day.
      QTest::mousePress(grid, Qt::LeftButton, keys, day);
      QTest::mouseMove(grid, day + QPoint(30, 20));
      QTest::mouseRelease(grid, Qt::LeftButton, keys, day + QPoint(30, 20));
      afterMove = calendar->pos();
      // The move picked no day: the drop-down is still open.
      QVERIFY(calendar->isVisible());
      // A plain press starts no move; its click picks the day under it.
      const QPoint other = ui_testing::dayCell(calendar, QDate(2009, 3, 10));
      // A plain press with a two-pixel move leaves the position as it was; the release then picks
      // 10 March.
      QTest::mousePress(grid, Qt::LeftButton, {}, other);
      QTest::mouseMove(grid, other + QPoint(2, 1));
      afterPlainPress = calendar->pos();
      QTest::mouseRelease(grid, Qt::LeftButton, {}, other + QPoint(2, 1));
    });
    startCalendar.editDate(w.field);
    QCOMPARE(afterMove, before + QPoint(30, 20));
    QCOMPARE(afterPlainPress, afterMove);
    QCOMPARE(w.field->text(), QString("10/03/2009"));
  }

  void eachOpeningStartsAfresh() {
    FieldWindow w;
    {
      CalendarDropDown first(CalendarDropDown::Role::StartDate, &w.window);
      ui_testing::whenCalendarOpens(&w.window, [](CalendarDropDown* calendar) {
        ui_testing::clickDay(calendar, QDate(2010, 3, 5));
      });
      first.editDate(w.field);
    }
    QCOMPARE(w.field->text(), QString("5/03/2010"));
    w.field->setText("1/12/2009");
    CalendarDropDown second(CalendarDropDown::Role::StartDate, &w.window);
    QDate shown;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      shown = calendar->calendar()->selectedDate();
      ui_testing::pressKey(calendar, Qt::Key_Escape);
    });
    second.editDate(w.field);
    QCOMPARE(shown, QDate(2009, 12, 1));  // the field's date, not the one picked before
  }

  // The days as a screen reader hears them: every cell of the grid named with the date that
  // a click on it picks, whatever day of the week the month starts on.
  void everyDayIsNamedWithTheDateItPicks_data() {
    QTest::addColumn<QDate>("month");
    QTest::newRow("starts on a Thursday") << QDate(2007, 3, 1);
    QTest::newRow("starts on a Monday") << QDate(2007, 1, 1);
    QTest::newRow("February of 28 days from a Monday") << QDate(2010, 2, 1);
    QTest::newRow("starts on a Sunday") << QDate(2009, 11, 1);
    QTest::newRow("December") << QDate(2009, 12, 1);
  }
  void everyDayIsNamedWithTheDateItPicks() {
    QFETCH(QDate, month);
    CalendarDropDown dropDown(CalendarDropDown::Role::StartDate);
    QCalendarWidget* calendar = dropDown.calendar();
    auto* view = calendar->findChild<QTableView*>();
    dropDown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dropDown));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(view);
    // Row 0 of the model holds the weekday headers, so the loop starts at row 1. The accessible
    // child index counts cells row by row across all columns.
    const int columns = view->model()->columnCount();
    int named = 0;
    for (int row = 1; row < view->model()->rowCount(); ++row)
      for (int column = 0; column < columns; ++column) {
        // The page is set again for every cell because clicking a day of the previous or next
        // month, shown in the first and last rows, turns the calendar to that month.
        calendar->setCurrentPage(month.year(), month.month());
        // The name is read before the click so it is the one announced for this month's page.
        const QString name = grid->child(row * columns + column)->text(QAccessible::Name);
        const QModelIndex cell = view->model()->index(row, column);
        view->scrollTo(cell);  // the offscreen platform's font can make the grid scroll
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        QCOMPARE(name, ui::spokenDate(calendar->selectedDate()));
        ++named;
      }
    // Six rows of seven days: 42 cells, each compared with the date its click selected.
    QCOMPARE(named, 42);
  }

  // A named window; Page Up and Page Down change the month, the focused day is read with its
  // full date, and Tab reaches the calendar's own buttons, each with its name.
  void theKeyboardReachesMonthsYearsAndButtons() {
    FieldWindow w;
    w.field->setText("15/03/2007");
    CalendarDropDown endCalendar(CalendarDropDown::Role::EndDate, &w.window);
    // The role sets both the window title and the accessible name, one text per role.
    QCOMPARE(endCalendar.windowTitle(), QString("Fecha final"));
    QCOMPARE(CalendarDropDown(CalendarDropDown::Role::StartDate).accessibleName(),
             QString("Fecha inicial"));
    QStringList heard, tabbedTo;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      auto* view = calendar->calendar()->findChild<QTableView*>();
      const auto focusedDay = [view] {
        return QAccessible::queryAccessibleInterface(view)->focusChild()->text(QAccessible::Name);
      };
      // The focused day keeps the 15th as Page Down and Page Up move a month, so the names go
      // March, April, March, February.
      heard << focusedDay();
      for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp}) {
        QTest::keyClick(view, key);
        heard << focusedDay();
      }
      // Five Tabs go round the four buttons and back to the grid, named "Días del mes".
      for (int k = 0; k < 5; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbedTo << QApplication::focusWidget()->accessibleName();
      }
      // Backtab returns from the grid to the next-month button, whose click takes February back to
      // March before Return writes.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // the next month's button
      ui_testing::pressKey(calendar, Qt::Key_Return);
    });
    QVERIFY(endCalendar.editDate(w.field));
    QCOMPARE(heard, (QStringList{"15 de marzo de 2007", "15 de abril de 2007",
                                 "15 de marzo de 2007", "15 de febrero de 2007"}));
    QCOMPARE(tabbedTo, (QStringList{"Mes anterior", "Elegir el mes", "Elegir el año",
                                    "Mes siguiente", "Días del mes"}));
    // February from the Page keys plus one next-month click is March again, so 15/03/2007 is
    // written unchanged.
    QCOMPARE(w.field->text(), QString("15/03/2007"));
  }

  // Ctrl+Page Up and Ctrl+Page Down go a year back and on, from the grid or a button of the
  // calendar, beside Page Up and Page Down's month; Enter writes the day reached.
  void ctrlPageUpAndDownMoveByYears_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");  // ^ holds Ctrl; > is Tab, to the calendar's first button
    QTest::addColumn<QString>("written");
    QTest::newRow("a year back") << "15/03/2007"
                                 << "^PgUp"
                                 << "15/03/2006";
    // Nine Ctrl+Page Up presses from 2007 reach 1998, with day and month kept.
    QTest::newRow("to 1998 in nine") << "15/03/2007"
                                     << "^PgUp ^PgUp ^PgUp ^PgUp ^PgUp ^PgUp ^PgUp ^PgUp ^PgUp"
                                     << "15/03/1998";
    // 29 February has no match in 2009, so a year on clamps it to the 28th.
    QTest::newRow("29 February a year on") << "29/02/2008"
                                           << "^PgDn"
                                           << "28/02/2009";
    // Traced: Page Down takes 31/01/2009 to 28/02/2009, Ctrl+Page Up to 28/02/2008, and Page Up to
    // 28/01/2008. The clamped day is not restored to the 31st.
    QTest::newRow("with months") << "31/01/2009"
                                 << "PgDn ^PgUp PgUp"
                                 << "28/01/2008";
    // Tab first moves focus to a button, and Ctrl+Page Down works from there too.
    QTest::newRow("from a button") << "15/03/2007"
                                   << "> ^PgDn"
                                   << "15/03/2008";
  }
  void ctrlPageUpAndDownMoveByYears() {
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QFETCH(QString, written);
    FieldWindow w;
    w.field->setText(text);
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    QDate shown;  // the first of the month shown
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      for (QString key : keys.split(' ')) {
        const bool ctrl = key.startsWith('^');
        // The caret is stripped so the rest names the key. Anything not ">" or "PgUp", PgDn
        // included, becomes Page Down.
        if (ctrl) key.remove(0, 1);
        const Qt::Key code = key == ">"      ? Qt::Key_Tab
                             : key == "PgUp" ? Qt::Key_PageUp
                                             : Qt::Key_PageDown;
        QTest::keyClick(QApplication::focusWidget(), code,
                        ctrl ? Qt::ControlModifier : Qt::NoModifier);
      }
      // Recorded before Return, so the last check ties the page shown to the month and year of the
      // date written.
      shown = QDate(calendar->calendar()->yearShown(), calendar->calendar()->monthShown(), 1);
      ui_testing::pressKey(calendar, Qt::Key_Return);
    });
    QVERIFY(startCalendar.editDate(w.field));
    QCOMPARE(w.field->text(), written);
    const QDate date = QDate::fromString(written, "d/MM/yyyy");
    QCOMPARE(shown, QDate(date.year(), date.month(), 1));
  }

  // Digits typed on the grid go into a date over the one shown, its year with four digits;
  // Enter writes a date that exists, and Esc leaves one that does not for the grid's.
  void aTypedDateShowsItsYearWithFourDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    QTest::newRow("a day of the month shown") << "7/03/2009"
                                              << "21"
                                              << "21/03/2009"
                                              << "21/03/2009";
    // Eight digits fill day, month and four-digit year in turn, replacing the fallback date
    // entirely.
    QTest::newRow("a whole date") << ""
                                  << "14031998"
                                  << "14/03/1998"
                                  << "14/03/1998";
    // 3102 reads as 31/02 over the shown year, a day that does not exist. Return leaves the
    // drop-down open, Esc then drops only the typed date, and the grid's 7/03/2009 is written.
    QTest::newRow("no such day") << "7/03/2009"
                                 << "3102"
                                 << "31/02/2009"
                                 << "7/03/2009";
  }
  void aTypedDateShowsItsYearWithFourDigits() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    FieldWindow w;
    w.field->setText(text);
    CalendarDropDown startCalendar(CalendarDropDown::Role::StartDate, &w.window);
    QString seen;
    ui_testing::whenCalendarOpens(&w.window, [&](CalendarDropDown* calendar) {
      // Digits are sent one at a time to whatever has focus, the grid when the drop-down opens.
      for (const QChar digit : typed) QTest::keyClicks(QApplication::focusWidget(), digit);
      seen = calendar->findChild<QLineEdit*>("typedDate")->text();
      ui_testing::pressKey(calendar, Qt::Key_Return);
      // A typed date that exists closes the drop-down on Return and ends the callback; otherwise
      // it stays open for the Esc and second Return.
      if (!calendar->isVisible()) return;
      ui_testing::pressKey(calendar, Qt::Key_Escape);  // leaves the typed date only
      ui_testing::pressKey(calendar, Qt::Key_Return);
    });
    QVERIFY(startCalendar.editDate(w.field));
    QCOMPARE(seen, shown);
    QCOMPARE(w.field->text(), written);
  }

 private:
  // sink_ is declared before scoped_, so it exists when scoped_ installs it as the message sink
  // and outlives it. The placement tests read the messages it records.
  RecordingSink sink_;
  ui::ScopedMessageSink scoped_{sink_};
};

QTEST_MAIN(CalendarDropDownTest)
#include "test_calendar_drop_down.moc"
