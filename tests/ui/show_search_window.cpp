// Shows the search window over a database for a look by eye, and saves screenshots:
//   show_search_window DATABASE [OUT_DIR]
// saves OUT_DIR/search_window.png and OUT_DIR/calendar.png (the start-date calendar open).
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "ui/datepicker/calendar_drop_down.h"
#include "ui/search/search_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  ui::AppContext context;
  context.databaseOverride = argv[1];
  const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  auto* form = new ui::SearchWindow(context);
  form->show();
  if (out.isEmpty()) return app.exec();

  QTimer::singleShot(500, [form, out] {
    form->grab().save(out + "/search_window.png");
    QTimer::singleShot(300, [form, out] {
      auto* calendar = form->findChild<ui::CalendarDropDown*>();
      if (calendar) {
        QScreen* screen = form->screen();
        screen->grabWindow(0).save(out + "/screen_with_calendar.png");
        calendar->grab().save(out + "/calendar.png");
        calendar->reject();
      }
      QTimer::singleShot(100, [form] { form->close(); });
    });
    form->findChild<QPushButton*>("startDateCalendarButton")->click();
  });
  return app.exec();
}
