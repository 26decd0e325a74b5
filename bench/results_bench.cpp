// Times the count line, the numbers beside the list entries and the results list over a
// database, and the memory the list adds to the search window. Run on a large database made
// by tools/scale_database, one time each (the machine is shared):
//   QT_QPA_PLATFORM=offscreen build/bench/results_bench --base FILE [--parte PARTE]
// PARTE, to time one part only: conteo, entradas, lista, ventana, tecleo (the count line after
// the last keystroke of a broad keyword) or apertura (the window's
// lists and count line after it opens: run it twice, the second time with the lists cached,
// as a user's next opening of the same file, and a third time once a broad `contar` has written
// the index). The window's memory
// without the list is taken --espera SECONDS (default 5) after its lists have loaded, once its
// count and the entries' numbers are done: give a large database time enough.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "store/choice_lists.h"
#include "store/entry_counts.h"
#include "store/result_list.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/store.h"
#include "ui/search/results_model.h"
#include "ui/search/results_window.h"
#include "ui/search/search_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's peak and present resident memory, in MiB.
double memoryMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::stod(line.substr(std::string(field).size())) / 1024.0;
  return -1;
}

store::SearchCriteria criteriaOf(const char* legislatura, const char* tema, const char* partido,
                                 const char* palabra) {
  store::SearchCriteria c;
  if (legislatura) c.legislatura = legislatura;
  if (tema) c.temaGeneral = tema;
  if (partido) c.partido = partido;
  if (palabra) c.palabra = palabra;
  return c;
}

// Waits until `ready` holds; a wait of ten minutes ends the benchmark, which would otherwise
// time what never happened.
template <typename Ready>
void waitFor(Ready ready) {
  if (!QTest::qWaitFor(ready, 600000)) {
    std::fputs("Tiempo agotado esperando a la ventana.\n", stderr);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string base, part;
  int settleSeconds = 5;
  for (int k = 1; k + 1 < argc; ++k) {
    if (std::string(argv[k]) == "--base") base = argv[k + 1];
    if (std::string(argv[k]) == "--parte") part = argv[k + 1];
    if (std::string(argv[k]) == "--espera") settleSeconds = std::atoi(argv[k + 1]);
  }
  const auto runs = [&](const char* name) { return part.empty() || part == name; };
  if (base.empty()) {
    std::fprintf(stderr, "Uso: %s --base ARCHIVO\n", argv[0]);
    return 2;
  }
  const struct {
    const char* name;
    store::SearchCriteria criteria;
  } cases[] = {{"sin criterios", {}},
               {"partido PAN", criteriaOf(nullptr, nullptr, "PAN", nullptr)},
               {"LX y Reelección", criteriaOf("LX", "Reelección", nullptr, nullptr)},
               {"palabra reelección", criteriaOf(nullptr, nullptr, nullptr, "reelección")}};

  if (part == "apertura") {
    ui::AppContext context;
    context.databaseOverride = base;
    context.programFolder = "/tmp";
    const auto opened = Clock::now();
    auto* window = new ui::SearchWindow(context);
    window->show();
    auto* legislatures = window->findChild<QComboBox*>("legislaturaCbo");
    waitFor([&] { return legislatures->count() > 1 && !window->listsLoading(); });
    const double listed = millisecondsSince(opened);
    auto* note = window->findChild<QLabel*>("matchCountNote");
    waitFor([&] { return note->text().contains(QStringLiteral("registros")); });
    const double counted = millisecondsSince(opened);
    std::printf(
        "Apertura de la ventana: listas en %.0f ms, cuenta a la vista en %.0f ms (%s); "
        "meta con las listas guardadas <= 500 ms: %s\n",
        listed, counted, note->text().toUtf8().constData(),
        counted <= 500 ? "cumple" : "NO CUMPLE");
    delete window;
    return 0;
  }

  if (part == "tecleo") {
    // The count line after the last keystroke of a broad keyword, the window open and its lists,
    // the index and the question's vocabulary ready (a first question waits for them).
    ui::AppContext context;
    context.databaseOverride = base;
    context.programFolder = "/tmp";
    auto* window = new ui::SearchWindow(context);
    window->show();
    auto* note = window->findChild<QLabel*>("matchCountNote");
    auto* keyword = window->findChild<QLineEdit*>("palabraTxt");
    auto* broad = window->findChild<QCheckBox*>("broadSearchCheck");
    waitFor([&] { return note->text().contains(QStringLiteral("registros")); });
    broad->setChecked(true);
    keyword->setText(QStringLiteral("preparar"));
    waitFor([&] { return note->text().contains(QStringLiteral("registros")); });
    QTest::qWait(3000);
    std::printf("Línea de cuenta tras la última tecla (búsqueda amplia), ms; meta <= 150\n");
    for (const char* question :
         {"constitucion", "voto desde el exterior", "reeleccion de diputados PRD",
          "candidaturas comunnes", "financiamiento fiscalizacion", "quitarle el registro"}) {
      keyword->setText(QString());
      waitFor([&] { return note->text().contains(QStringLiteral("registros")); });
      const QString before = note->text();
      const auto typed = Clock::now();
      keyword->setText(QString::fromUtf8(question));
      waitFor([&] {
        return note->text() != before && note->text().contains(QStringLiteral("registros"));
      });
      std::printf("  %-30s %6.0f  (%s)\n", question, millisecondsSince(typed),
                  note->text().toUtf8().constData());
    }
    delete window;
    return 0;
  }

  if (runs("conteo"))
    std::printf(
        "Conteo (línea de cuenta), ms: nuevo (sin ORDER BY) | anterior (la búsqueda entera)\n");
  for (const auto& c : cases) {
    if (!runs("conteo")) break;
    const store::SearchPlan plan(c.criteria);
    const std::string sql = plan.sql();
    auto start = Clock::now();
    const store::SearchCount count = store::countSearchResults(base, plan);
    const double now = millisecondsSince(start);
    start = Clock::now();
    store::StoreOperation operation(base);
    operation.query("SELECT count(*) FROM (" + sql + ")");
    const double before = millisecondsSince(start);
    std::printf("  %-20s %8.0f | %8.0f   (%lld iniciativas, %lld registros)\n", c.name, now, before,
                count.initiatives, count.records);
  }

  const store::CriteriaLists lists = store::fillCriteriaLists(base);
  if (runs("entradas")) std::printf("Números junto a las entradas (una pasada), ms\n");
  for (const auto& c : cases) {
    if (!runs("entradas")) break;
    const auto start = Clock::now();
    store::countEntries(base, store::SearchPlan(c.criteria), {lists, {store::kAllSpecificTopics}});
    std::printf("  %-20s %8.0f\n", c.name, millisecondsSince(start));
  }

  if (runs("lista"))
    std::printf(
        "Lista de resultados (núcleo), ms: índice | primera página | peor página al recorrerla\n");
  for (const auto& c : cases) {
    if (!runs("lista")) break;
    const auto plan = std::make_shared<const store::SearchPlan>(c.criteria);
    auto start = Clock::now();
    const auto index = store::ResultIndex::read(base, *plan);
    const double indexed = millisecondsSince(start);
    store::ResultReader reader(base, plan);
    start = Clock::now();
    reader.read(index, 0, ui::ResultsModel::kPageRows);
    const double first = millisecondsSince(start);
    double worst = 0;
    for (std::size_t row = 0; row < index.initiatives(); row += ui::ResultsModel::kPageRows * 50) {
      start = Clock::now();
      reader.read(index, row, ui::ResultsModel::kPageRows);
      worst = std::max(worst, millisecondsSince(start));
    }
    std::printf("  %-20s %8.0f | %8.1f | %8.1f\n", c.name, indexed, first, worst);
  }

  // The window: memory without the list, then the whole list opened and scrolled to its end.
  if (!runs("ventana")) return 0;
  ui::AppContext context;
  context.databaseOverride = base;
  context.programFolder = "/tmp";
  auto* window = new ui::SearchWindow(context);
  window->show();
  waitFor([&] { return !window->listsLoading(); });
  QTest::qWait(settleSeconds * 1000);  // the count and the entries' numbers
  const double withoutList = memoryMiB("VmHWM:");
  auto start = Clock::now();
  window->findChild<QPushButton*>("viewListButton")->click();
  auto* list = window->findChild<ui::ResultsWindow*>("ResultsWindow");
  auto* table = list->findChild<QTableView*>("resultsTable");
  waitFor([&] { return list->model()->rowCount() > 0 || !list->reading(); });
  table->viewport()->repaint();
  const double firstRows = millisecondsSince(start);
  waitFor([&] { return !list->reading(); });
  table->viewport()->repaint();
  const double ready = millisecondsSince(start);
  QScrollBar* bar = table->verticalScrollBar();
  double worstStep = 0;
  int steps = 0;
  const auto scrollStart = Clock::now();
  while (bar->value() < bar->maximum()) {
    start = Clock::now();
    bar->setValue(bar->value() + bar->pageStep() * 10);  // a drag of the scroll bar's thumb
    table->viewport()->repaint();
    QCoreApplication::processEvents();
    worstStep = std::max(worstStep, millisecondsSince(start));
    ++steps;
  }
  std::printf("Ventana: primeras filas a la vista en %.0f ms\n", firstRows);
  std::printf(
      "Ventana: lista lista en %.0f ms (%d filas); recorrida hasta el final en %d pasos, %.0f ms, "
      "el paso más lento %.1f ms\n",
      ready, list->model()->rowCount(), steps, millisecondsSince(scrollStart), worstStep);
  std::printf("Memoria (pico): ventana sin la lista %.0f MiB, con la lista recorrida %.0f MiB\n",
              withoutList, memoryMiB("VmHWM:"));
  delete window;
  return 0;
}
