// The desktop program: it starts at the entry screen and ends when, after an event has been
// handled, none of its windows is open.
#include <QApplication>

#include "app/app_navigator.h"
#include "export/results_folder.h"
#include "files/program_folder.h"
#include "ui/common/app_context.h"
#include "ui/common/desktop_opener.h"
#include "ui/common/qt_translations.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Propuestario"));
  QApplication::setDesktopFileName(QStringLiteral("propuestario"));
  ui::installQtTranslations(application);

  ui::DesktopOpener opener;
  ui::AppContext context;
  context.programFolder = files::programFolder();
  context.resultsFolder = exporting::defaultResultsFolder();
  context.opener = &opener;
  app::AppNavigator navigator(context);
  context.navigator = &navigator;

  navigator.showEntryScreen();
  return QApplication::exec();
}
