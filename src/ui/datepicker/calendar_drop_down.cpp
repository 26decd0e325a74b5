#include "ui/datepicker/calendar_drop_down.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTextCharFormat>
#include <QWindow>
#include <algorithm>

#include "text/dates.h"
#include "ui/datepicker/calendar_day_names.h"
#include "ui/messages/message_sink.h"

namespace ui {
namespace {

// The calendar's designed size: 2595 x 2370 twips.
constexpr int kCalendarWidth = 2595 / kTwipsPerPixel;
constexpr int kCalendarHeight = 2370 / kTwipsPerPixel;

QDate dateInField(const QLineEdit* field) {
  const auto parsed = text::parseCalendarDate(field->text().toStdString());
  if (!parsed) return {};
  return QDate(parsed->year, parsed->month, parsed->day);
}

// The calendar's own buttons, named for what they do and reached with Tab like the days.
struct NavigationButton {
  const char* objectName;
  const char* accessibleName;
};
constexpr NavigationButton kNavigationButtons[] = {
    {"qt_calendar_prevmonth", "Mes anterior"},
    {"qt_calendar_monthbutton", "Elegir el mes"},
    {"qt_calendar_yearbutton", "Elegir el año"},
    {"qt_calendar_nextmonth", "Mes siguiente"},
};

}  // namespace

// A frameless dialog rather than a pop-up window, so that it is a window of its own in the
// program's list of windows, with its name; while it is open the other windows take no
// input, and a click on them closes it (see eventFilter).
CalendarDropDown::CalendarDropDown(Role role, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), calendar_(new QCalendarWidget(this)) {
  setObjectName(role == Role::StartDate ? "startDateCalendar" : "endDateCalendar");
  setWindowTitle(role == Role::StartDate ? QStringLiteral("Fecha inicial")
                                         : QStringLiteral("Fecha final"));
  setAccessibleName(windowTitle());
  setAttribute(Qt::WA_WindowPropagation);  // the calendar takes the search window's font

  calendar_->setObjectName("calendar");
  // Month and day names in Spanish, weeks from Monday, whatever the desktop's language.
  calendar_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
  calendar_->setFirstDayOfWeek(Qt::Monday);
  // Slightly smaller day names, so that all seven fit the designed width.
  QTextCharFormat dayNames = calendar_->headerTextFormat();
  QFont dayNamesFont = font();
  dayNamesFont.setPointSizeF(dayNamesFont.pointSizeF() * 0.85);
  dayNames.setFont(dayNamesFont);
  calendar_->setHeaderTextFormat(dayNames);
  calendar_->setDateRange(QDate(1753, 1, 1), QDate(9999, 12, 31));
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setGridVisible(false);
  calendar_->setGeometry(0, 0, kCalendarWidth, kCalendarHeight);
  setFixedSize(calendar_->size());
  calendar_->setSelectedDate(loadDate());
  calendar_->setAccessibleName(QStringLiteral("Calendario"));
  speakFullDates(calendar_);
  yearEditor_ = calendar_->findChild<QSpinBox*>();
  monthMenu_ = calendar_->findChild<QMenu*>();
  yearEditor_->setAccessibleName(QStringLiteral("Año"));
  QWidget* previous = calendar_->findChild<QTableView*>();
  for (const NavigationButton& button : kNavigationButtons) {
    auto* widget = calendar_->findChild<QWidget*>(button.objectName);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setAccessibleName(QString::fromUtf8(button.accessibleName));
    setTabOrder(previous, widget);
    previous = widget;
  }

  // Digits typed on the grid go to a date field of the drop-down's own. The calendar's editor
  // showed two-digit years, started from today's date rather than the one shown, and lost its
  // date to a month typed as 03, so that Enter wrote another.
  calendar_->setDateEditEnabled(false);
  typedDate_ = new QLineEdit(this);
  typedDate_->setObjectName("typedDate");
  typedDate_->setAccessibleName(QStringLiteral("Fecha escrita"));
  typedDate_->setInputMask(QStringLiteral("00/00/0000"));
  typedDate_->setAlignment(Qt::AlignCenter);
  typedDate_->hide();
  typedDate_->installEventFilter(this);

  // Presses reach the calendar's inner widgets first; watch them all.
  calendar_->installEventFilter(this);
  for (QWidget* child : calendar_->findChildren<QWidget*>()) child->installEventFilter(this);
  // A click on a day, or Enter in the month grid.
  connect(calendar_, &QCalendarWidget::clicked, this, &CalendarDropDown::writeAndClose);
  connect(calendar_, &QCalendarWidget::activated, this, &CalendarDropDown::writeAndClose);
  connect(calendar_, &QCalendarWidget::currentPageChanged, this,
          &CalendarDropDown::keepSelectionOnShownPage);
}

// The month arrows, the month menu and the year editor show another page but only frame a
// day on it; the selection follows, so that the date shown is the date Enter writes.
void CalendarDropDown::keepSelectionOnShownPage(int year, int month) {
  const QDate selected = calendar_->selectedDate();
  if (selected.year() == year && selected.month() == month) return;
  const QDate first(year, month, 1);
  calendar_->setSelectedDate(first.addDays(std::min(selected.day(), first.daysInMonth()) - 1));
}

// The date shown, two-digit day and month and four-digit year, with the cursor on its day: the
// digits typed replace it from there, and Enter takes it as it stands.
void CalendarDropDown::openTypedDate(const QString& firstDigit) {
  typedDate_->setText(calendar_->selectedDate().toString(QStringLiteral("dd/MM/yyyy")));
  typedDate_->setCursorPosition(0);
  typedDate_->insert(firstDigit);
  const QSize size(typedDate_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 ")) +
                       typedDate_->sizeHint().height(),
                   typedDate_->sizeHint().height());
  QRect area(QPoint(), size);
  area.moveCenter(calendar_->findChild<QTableView*>()->geometry().center());
  typedDate_->setGeometry(area);
  typedDate_->show();
  typedDate_->setFocus();
}

// Enter in the typed date: a date that exists within the calendar's range is written; any other
// stays to be corrected.
void CalendarDropDown::takeTypedDate() {
  const auto typed = text::parseCalendarDate(typedDate_->text().toStdString());
  const QDate date = typed ? QDate(typed->year, typed->month, typed->day) : QDate();
  if (date.isValid() && date >= calendar_->minimumDate() && date <= calendar_->maximumDate()) {
    writeAndClose(date);
    return;
  }
  QApplication::beep();
  typedDate_->setCursorPosition(0);
}

void CalendarDropDown::closeTypedDate() {
  typedDate_->hide();
  calendar_->findChild<QTableView*>()->setFocus();
}

bool CalendarDropDown::isInYearEditor(const QObject* object) const {
  for (; object; object = object->parent())
    if (object == yearEditor_) return true;
  return false;
}

// Enter with the focus on a month arrow, the month button or the year button: the calendar
// lets it through to the drop-down. Esc closes it (QDialog's own).
void CalendarDropDown::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    writeAndClose(calendar_->selectedDate());
    return;
  }
  QDialog::keyPressEvent(event);
}

bool CalendarDropDown::editDate(QLineEdit* field) {
  field_ = field;
  const QPoint origin = field->mapToGlobal(QPoint(0, 0));
  WorkArea area;
  readWorkArea(area);
  const DropDownPosition position =
      placeDropDown(origin.x(), origin.y(), field->height() * kTwipsPerPixel,
                    width() * kTwipsPerPixel, height() * kTwipsPerPixel, area);
  move(qRound(position.left / kTwipsPerPixel), qRound(position.top / kTwipsPerPixel));

  const QDate fieldDate = dateInField(field);
  if (fieldDate.isValid() && fieldDate >= calendar_->minimumDate() &&
      fieldDate <= calendar_->maximumDate())
    calendar_->setSelectedDate(fieldDate);
  calendar_->findChild<QTableView*>()->setFocus();  // the arrow keys move the day at once

  // Shown as a modeless window whose loop returns when it closes: a modal one would make the
  // other windows ignore the click that closes it.
  qApp->installEventFilter(this);
  setResult(QDialog::Rejected);
  show();
  raise();
  activateWindow();
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::DialogExec);
  qApp->removeEventFilter(this);
  return result() == QDialog::Accepted;
}

bool CalendarDropDown::isInside(const QObject* object) const {
  for (; object; object = object->parent())
    if (object == this) return true;
  return false;
}

void CalendarDropDown::readWorkArea(WorkArea& area) {
  const WorkAreaReading reading = workAreaSource_(field_);
  if (!reading.ok) {
    showMessage(this, MessageIcon::None, kWorkAreaErrorMessage + QString::number(reading.code));
    return;
  }
  const QRect& r = reading.pixels;
  area.top = static_cast<float>(r.y() * kTwipsPerPixel);
  area.bottom = static_cast<float>((r.y() + r.height()) * kTwipsPerPixel);
  area.left = static_cast<float>(r.x() * kTwipsPerPixel);
  area.right = static_cast<float>((r.x() + r.width()) * kTwipsPerPixel);
}

CalendarDropDown::WorkAreaReading CalendarDropDown::screenWorkArea(const QWidget* field) {
  WorkAreaReading reading;
  QScreen* screen = field ? field->screen() : nullptr;
  if (!screen) {
    reading.code = kNoScreen;
    return reading;
  }
  reading.pixels = screen->availableGeometry();
  if (reading.pixels.isEmpty()) {
    reading.code = kEmptyWorkArea;
    return reading;
  }
  reading.ok = true;
  return reading;
}

void CalendarDropDown::writeAndClose(const QDate& date) {
  if (field_)
    field_->setText(
        QString::fromStdString(text::formatDayMonthYear({date.year(), date.month(), date.day()})));
  accept();
}

void CalendarDropDown::startMove(const QPoint& globalPos) {
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  // No window manager to move the window: follow the mouse until the button is released.
  following_ = true;
  grabOffset_ = globalPos - pos();
}

bool CalendarDropDown::eventFilter(QObject* watched, QEvent* event) {
  // The rest of the program, while the drop-down is open: a press closes the drop-down and
  // does nothing else; no other input reaches it.
  if (watched->isWidgetType() && !isInside(watched)) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (isVisible()) reject();
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
        return isVisible();
      default:
        return false;
    }
  }
  switch (event->type()) {
    case QEvent::WindowActivate:
      // The month menu, closed already, made active: a platform that reports the menu's own
      // activation late. The keys go back to the drop-down.
      if (watched == monthMenu_ && !monthMenu_->isVisible() && isVisible())
        QApplication::setActiveWindow(this);
      break;
    case QEvent::KeyPress: {
      // Enter in the year editor takes the year typed and leaves the editor for the month
      // grid, where the next Enter writes the date; the drop-down stays open.
      const auto* press = static_cast<QKeyEvent*>(event);
      const int key = press->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isInYearEditor(watched)) {
        calendar_->findChild<QTableView*>()->setFocus();
        return true;
      }
      if (watched == typedDate_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        takeTypedDate();
        return true;
      }
      if (watched == typedDate_ && key == Qt::Key_Escape) {
        closeTypedDate();
        return true;
      }
      if (watched == calendar_->findChild<QTableView*>() && press->text().size() == 1 &&
          press->text().front().isDigit()) {
        openTypedDate(press->text());
        return true;
      }
      // Ctrl+Page Up and Ctrl+Page Down go a year back and on (the calendar's own would go a
      // month): years away are a few presses, not a hundred. The year editor keeps its keys.
      if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) &&
          press->modifiers().testFlag(Qt::ControlModifier) && !isInYearEditor(watched)) {
        calendar_->setSelectedDate(
            calendar_->selectedDate().addYears(key == Qt::Key_PageUp ? -1 : 1));
        return true;
      }
      break;
    }
    case QEvent::FocusOut:
      if (watched == typedDate_) typedDate_->hide();  // a click elsewhere leaves it
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        reject();
        return true;
      }
      const auto moveKeys = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
      if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & moveKeys)) {
        // The calendar never sees this press, so it selects no day.
        startMove(mouse->globalPosition().toPoint());
        return true;
      }
      break;
    }
    case QEvent::MouseMove:
      if (following_) {
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grabOffset_);
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (following_) {
        following_ = false;
        return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ui
