// The desktop program: it starts at the entry screen and ends when, after an event has been
// handled, none of its windows is open.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app_navigator.h"
#include "app/termination_signals.h"
#include "database/database_format.h"
#include "export/results_folder.h"
#include "export/search_description.h"
#include "files/program_folder.h"
#include "ui/common/app_context.h"
#include "ui/common/database_choice.h"
#include "ui/common/desktop_opener.h"
#include "ui/common/qt_translations.h"
#include "ui/common/window_roles.h"

namespace {

// What --help prints: read by people, and by the build to write the manual page.
constexpr const char* kHelp =
    "Busca en la base de datos de iniciativas de reforma electoral federal (legislaturas LVII\n"
    "a LXI) y escribe cada resultado en un libro de hoja de cálculo.\n"
    "\n"
    "Uso: propuestario [OPCIONES] [ARCHIVO]\n"
    "\n"
    "El programa empieza en su pantalla de entrada. Busca en ARCHIVO (una base de Access o de\n"
    "SQLite), o en la última elegida con «Elegir base de datos…» en la ventana de búsqueda, o\n"
    "en Propuestario.mdb junto al programa; los documentos que abre los busca junto a la base\n"
    "y después en la carpeta del programa; los libros de resultados quedan en\n"
    "${XDG_DATA_HOME:-~/.local/share}/propuestario/resultados/. La misma búsqueda sin\n"
    "ventanas la hace propuestario-cli.\n"
    "\n"
    "Opciones:\n"
    "  -h, --help     muestra esta ayuda y termina\n"
    "      --version  muestra la versión del programa y termina\n"
    "\n"
    "Acepta también las opciones de Qt, como -platform o -style.\n";

bool asksFor(int argc, char** argv, std::initializer_list<const char*> names) {
  for (int i = 1; i < argc; ++i)
    for (const char* name : names)
      if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

// The file named on the command line, when one is; what is searched.
std::string databaseArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-' && QFileInfo(QString::fromLocal8Bit(argv[i])).isFile())
      return QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath().toStdString();
  return {};
}

// A file that starts as an Access or SQLite database does; anything else is searched this once
// (and told, as any unreadable database is) but not remembered.
bool looksLikeADatabase(const std::string& path) {
  const database::DatabaseFormat format = database::detectDatabaseFormat(path);
  return format == database::DatabaseFormat::Access || format == database::DatabaseFormat::SQLite;
}

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Whether there is a display to try: one named by -platform or QT_QPA_PLATFORM is left for Qt
// to open; otherwise an X or Wayland display must be named.
bool displayNamed(int argc, char** argv) {
  if (isSet("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "-platform", 9) == 0 || std::strncmp(argv[i], "--platform", 10) == 0)
      return true;
  return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void sayThereIsNoDisplay() {
  std::string said = "propuestario: no se pudo abrir la pantalla gráfica";
  if (isSet("DISPLAY"))
    said += std::string(" «") + std::getenv("DISPLAY") + "»";
  else if (!isSet("WAYLAND_DISPLAY"))
    said += " (no hay ninguna: DISPLAY y WAYLAND_DISPLAY no están definidas)";
  said +=
      ".\npropuestario: sin pantalla, la misma búsqueda la hace propuestario-cli; para ver las "
      "ventanas en una pantalla virtual: xvfb-run -a propuestario\n";
  std::fputs(said.c_str(), stderr);
}

// While the application starts, Qt's messages wait: when it cannot open the display, its fatal
// message would abort the program; the program says so in Spanish and ends with 1 instead.
// Once it has started, the messages that waited are handed on.
std::vector<std::pair<QtMsgType, QString>> startupMessages;
QtMessageHandler usualHandler = nullptr;

void onStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    sayThereIsNoDisplay();
    std::_Exit(1);
  }
  startupMessages.emplace_back(type, message);
}

void endStartup() {
  qInstallMessageHandler(usualHandler);
  for (const auto& [type, message] : startupMessages)
    usualHandler(type, QMessageLogContext(), message);
  startupMessages.clear();
}

}  // namespace

int main(int argc, char** argv) {
  // Before the application, which needs a display.
  if (asksFor(argc, argv, {"--help", "-h"})) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (asksFor(argc, argv, {"--version"})) {
    std::printf("propuestario %s\n", exporting::programVersion().c_str());
    return 0;
  }
  if (!displayNamed(argc, argv)) {
    sayThereIsNoDisplay();
    return 1;
  }
  usualHandler = qInstallMessageHandler(onStartupMessage);
  QApplication application(argc, argv);
  endStartup();
  QApplication::setApplicationName(QStringLiteral("Propuestario"));
  QApplication::setDesktopFileName(QStringLiteral("propuestario"));
  ui::installQtTranslations(application);
  ui::installWindowRoles();

  ui::DesktopOpener opener;
  ui::AppContext context;
  context.programFolder = files::programFolder();
  context.resultsFolder = exporting::defaultResultsFolder();
  // A file named on the command line («Abrir con» in a file manager) is searched, and becomes
  // the user's choice; otherwise the choice made last, or the program's own database.
  context.databaseOverride = ui::chosenDatabase();
  if (const std::string named = databaseArgument(argc, argv); !named.empty()) {
    if (looksLikeADatabase(named)) ui::rememberDatabase(named);
    context.databaseOverride = named;
  }
  context.opener = &opener;
  app::AppNavigator navigator(context);
  context.navigator = &navigator;

  const app::TerminationSignals terminationSignals;
  navigator.showEntryScreen();
  return QApplication::exec();
}
