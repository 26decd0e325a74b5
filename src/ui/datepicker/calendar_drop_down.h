#pragma once
// The calendar drop-down: a borderless pop-up holding one month calendar, placed just below a
// date field. The date shown and selected (a clicked day, or Enter, however the user reached
// it: arrow keys, the month arrows, the month menu or the year editor) is written into the
// field as "d/mm/yyyy"; Esc, the right mouse button and a click outside close it without
// writing. Its days, months and years are all reached with the keyboard: the arrows, Page Up
// and Page Down for the month, Ctrl+Page Up and Ctrl+Page Down for the year, digits for a
// typed date (dd/mm/yyyy over the date shown; Enter writes it, Esc leaves it), Tab for its
// named buttons.
#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <functional>

#include "ui/datepicker/placement.h"

class QCalendarWidget;
class QLineEdit;

namespace ui {

inline constexpr const char* kWorkAreaErrorMessage =
    "Error al leer el área de trabajo del sistema. Código: ";

class CalendarDropDown : public QDialog {
  Q_OBJECT
 public:
  // The start-date and the end-date drop-downs behave alike; only their names differ.
  enum class Role { StartDate, EndDate };

  // What a read of the work area gave: the rectangle in screen pixels, or a failure code.
  struct WorkAreaReading {
    bool ok = false;
    QRect pixels;
    int code = 0;
  };
  using WorkAreaSource = std::function<WorkAreaReading(const QWidget* field)>;

  // Failure codes of the default work-area reading.
  static constexpr int kNoScreen = 1;
  static constexpr int kEmptyWorkArea = 2;

  explicit CalendarDropDown(Role role, QWidget* parent = nullptr);

  // Opens the drop-down under `field`, modally; returns when it has closed: true when a date
  // was written into the field, false when the drop-down was dismissed.
  bool editDate(QLineEdit* field);

  // Reads the work area into `area`, in twips. On failure shows the message with the failure
  // code and leaves `area` unchanged.
  void readWorkArea(WorkArea& area);

  // The date shown when the field holds no valid date.
  static QDate loadDate() { return QDate(2007, 3, 14); }

  // Replaces the work-area reading (the field's screen by default), for tests.
  void setWorkAreaSource(WorkAreaSource source) { workAreaSource_ = std::move(source); }

  QCalendarWidget* calendar() const { return calendar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void keepSelectionOnShownPage(int year, int month);
  void openTypedDate(const QString& firstDigit);
  void takeTypedDate();
  void closeTypedDate();
  bool isInYearEditor(const QObject* object) const;
  bool isInside(const QObject* object) const;
  void writeAndClose(const QDate& date);
  void startMove(const QPoint& globalPos);
  static WorkAreaReading screenWorkArea(const QWidget* field);

  QCalendarWidget* calendar_;
  QWidget* yearEditor_;   // the calendar's own editor, shown by a click on the year
  QWidget* monthMenu_;    // the calendar's own menu of months
  QLineEdit* typedDate_;  // a date typed on the grid, shown over it
  QLineEdit* field_ = nullptr;
  WorkAreaSource workAreaSource_ = &CalendarDropDown::screenWorkArea;
  bool following_ = false;  // moving the window with the mouse ourselves
  QPoint grabOffset_;
};

}  // namespace ui
