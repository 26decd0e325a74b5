// Writes the picture of the search window that the software centres show: the window on the
// sample database, its lists and count loaded, drawn offscreen.
//   make_screenshot DATABASE OUTPUT.png
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

#include "ui/search/search_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("Uso: make_screenshot BASE SALIDA.png\n", stderr);
    return 2;
  }
  ui::AppContext context;
  context.databaseOverride = argv[1];
  ui::SearchWindow window(context);
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  window.show();
  auto* count = window.findChild<QLabel*>("matchCountNote");
  const auto counted = [&] {
    return !window.listsLoading() && count->text().contains("registros");
  };
  if (!QTest::qWaitFor(counted, 60000)) return 1;
  window.findChild<QLineEdit*>("palabraTxt")->setText(QString::fromUtf8("reelección"));
  QTest::qWait(200);
  if (!QTest::qWaitFor(counted, 60000)) return 1;
  return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
