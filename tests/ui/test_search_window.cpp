#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "export/results_folder.h"
#include "store/choice_lists.h"
#include "store/saved_searches.h"
#include "store/search_plan.h"
#include "store/sentinels.h"
#include "store/store.h"
#include "support/temp_database.h"
#include "support/ui_fixtures.h"
#include "text/text.h"
#include "ui/common/desktop_opener.h"
#include "ui/common/qt_translations.h"
#include "ui/datepicker/calendar_drop_down.h"
#include "ui/search/export_progress_dialog.h"
#include "ui/search/match_count_text.h"
#include "ui/search/search_window.h"
#include "ui/search/understood_line.h"
#include "ui_test_helpers.h"

using testing_support::Record;
using testing_support::TempFolder;
using ui::CalendarDropDown;
using ui::SearchWindow;
using ui_testing::RecordingNavigator;
using ui_testing::RecordingOpener;
using ui_testing::RecordingSink;

namespace {

// Stands in for the export: records each SQL text and answers with a set result.
struct RecordingExporter {
  // Every plan's SQL text in call order; tests use its size as the number of searches actually
  // started.
  std::vector<std::string> sqls;
  // Returned unchanged for every call; tests set it before a search to choose which outcome the
  // window has to tell.
  exporting::ExportResult answer;
  // The lambda captures this, so it keeps pointing at the test's exporter_ member even after init
  // assigns a fresh RecordingExporter to it, because assignment does not move the member.
  SearchWindow::Exporter callable() {
    return [this](const store::SearchPlan& plan, exporting::ExportProgress*) {
      // The progress pointer is ignored, so a search through this exporter sends no reports and
      // the progress dialog never shows.
      const std::string sql = plan.sql();
      sqls.push_back(sql);
      return answer;
    };
  }
};

// A Written outcome with 2 records; tests that then compare opener_.paths expect exactly this path
// handed to the opener.
exporting::ExportResult written(const std::string& path) {
  // Starts from a default result, so warnings and message stay empty unless a test adds them.
  exporting::ExportResult result;
  result.status = exporting::ExportResult::Status::Written;
  result.records = 2;
  result.workbookPath = path;
  return result;
}

// Three records built to give known lists: parties PAN, PRI, PVEM and "No aplica"; general topics
// "Financiamiento" (two specific topics) and one with single quotes; one presenter "Juan Pérez",
// which the broad search of "perez juan" finds as one initiative with one record.
std::vector<Record> initiatives() {
  return {
      {{"codigo", "443-LX"},
       {"tema_general", "Financiamiento"},
       {"tema_especifico", "Topes de gasto"},
       {"presentada_por", "Diputado"},
       {"partido_1", "PAN"},
       {"normatividad_modificar", "Constitución"},
       {"nombre_presento", "Juan Pérez"},
       {"contenido_tematico", "reforma de topes"},
       {"dia_presento", "5"},
       {"mes_presento", "03"},
       {"anio_presento", "2010"}},
      {{"codigo", "447-LX"},
       {"tema_general", "Financiamiento"},
       {"tema_especifico", "Fiscalización"},
       {"presentada_por", "Senador"},
       {"partido_1", "PRI"},
       {"partido_4", "PVEM"},
       {"normatividad_modificar", "No aplica"},
       {"ley_secundaria_modificar1", "COFIPE"},
       {"dia_presento", "20"},
       {"mes_presento", "11"},
       {"anio_presento", "2011"}},
      {{"codigo", "778-LXI"},
       {"tema_general", "Candidatos 'independientes'"},
       {"tema_especifico", "Registro"},
       {"presentada_por", "Congreso estatal"},
       {"partido_1", "No aplica"},
       {"dia_presento", "1"},
       {"mes_presento", "12"},
       {"anio_presento", "2009"}},
  };
}

// A view of every column over rows that never end: any query that reads it runs until stopped.
void writeEndlessDatabase(const std::string& path) {
  // Each column of the view becomes 'LX-' || n, so every field of every row is a non-empty text;
  // the first row reads 'LX-1' in each column.
  std::string columns;
  // The ternary puts ", " before every name but the first, giving a valid select list.
  for (const char* name : store::kInitiativeColumns)
    columns += std::string(columns.empty() ? "" : ", ") + "'LX-' || n AS " + name;
  // The recursive part has no stop condition, so the view yields rows forever; the list loading
  // and export over it run until they are stopped.
  testing_support::writeSqlDatabase(
      path,
      "CREATE VIEW iniciativas AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
      "SELECT " +
          columns + " FROM r");
}

// Passes a search's reports on and, once each has reached the window, runs `look` there.
struct LookingAfterEachReport : exporting::ExportProgress {
  // Holds a borrowed pointer to the window's reports, which must outlive this object; the export
  // that owns the reports only runs while it is alive.
  LookingAfterEachReport(exporting::ExportProgress* reports, std::function<void()> look)
      : reports(reports), look(std::move(look)) {}
  // Cancellation and the still-running note pass straight through with no look, so the looks
  // recorded count only the three kinds of report below.
  bool queryCancelled() override { return reports->queryCancelled(); }
  void queryStillRunning() override { reports->queryStillRunning(); }
  // Forwarded first, so the report is already queued to the window when the blocking look is
  // queued behind it.
  void exportProgress(long long written, long long total) override {
    reports->exportProgress(written, total);
    lookOnWindowThread();
  }
  void closingWorkbook() override {
    reports->closingWorkbook();
    lookOnWindowThread();
  }
  void workbookComplete() override {
    reports->workbookComplete();
    lookOnWindowThread();
  }
  // Queued after the report, so it runs once the report has been shown.
  void lookOnWindowThread() { QMetaObject::invokeMethod(qApp, look, Qt::BlockingQueuedConnection); }

  // The reports of the running search, not owned.
  exporting::ExportProgress* reports;
  // Runs on the window's thread; the worker waits for it to finish before going on.
  std::function<void()> look;
};

// The entries' texts in order; an empty list gives an empty QStringList.
QStringList entries(const QComboBox* list) {
  QStringList texts;
  for (int k = 0; k < list->count(); ++k) texts << list->itemText(k);
  return texts;
}

// Expected entries of a list: the store's own list when it already starts with the sentinel,
// otherwise the store's list behind a marker that no window list holds, so a missing sentinel
// fails the comparison with a readable difference.
QStringList withSentinel(const char* sentinel, const std::vector<std::string>& fromStore) {
  QStringList texts;
  for (const std::string& entry : fromStore) texts << QString::fromStdString(entry);
  // An empty store list also gets the marker, so a window list showing only its sentinel still
  // fails the comparison.
  if (texts.isEmpty() || texts.front() != QString::fromUtf8(sentinel))
    texts.prepend("<sin centinela>");
  return texts;
}

// Types as a user does; characters outside ASCII go one by one as key events with text.
void type(QWidget* widget, const QString& text) {
  // Example: "año" goes as keyClicks for a, a raw press and release carrying "ñ", then keyClicks
  // for o; a QLineEdit inserts the event's text.
  for (const QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClicks(widget, QString(c));
    } else {
      // Qt::Key_unknown with text lets the widget insert the character without a key code for it.
      QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

// Picks an entry as a user does: opens the list and clicks the entry.
void pick(QComboBox* list, const QString& entry) {
  // Only an exact match counts, so "LX" never picks "LXI".
  const int row = list->findText(entry, Qt::MatchExactly);
  QVERIFY2(row >= 0, qPrintable(entry));
  // Opening the popup and clicking in it goes through the same path a user's click does, unlike
  // setCurrentIndex.
  list->showPopup();
  QAbstractItemView* view = list->view();
  QVERIFY(QTest::qWaitForWindowExposed(view->window()));
  const QModelIndex index = view->model()->index(row, list->modelColumn());
  // Scrolling first keeps the row's rectangle inside the viewport, so the click lands on it in
  // long lists.
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  // The popup closing after the click shows the choice was taken as a user's, not left open.
  QCOMPARE(list->currentText(), entry);
  QVERIFY(!view->window()->isVisible());
}

// Names the focused control, or "<nada>" when nothing has focus.
QString focusName() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return "<nada>";
  // An editable combo box hands focus to its inner line edit, whose parent is the combo box, so
  // the combo's name is reported instead.
  if (qobject_cast<QComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
  return focus->objectName();
}

}  // namespace

// Each private slot is one test; init and cleanup run around every one, so each test starts with a
// new window and empty recorders.
class SearchWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // The database is written once and shared by every test; tests that rename it put it back before
  // returning.
  void initTestCase() {
    testing_support::writeInitiativesDatabase(dbPath(), initiatives());
    // This user once turned the broad search off (the choice lives in a test settings folder):
    // the window then searches exactly as typed.
    ui_testing::useOwnSettings();
    // A throwaway window, gone at the end of this function; only the remembered choice is wanted
    // from it.
    SearchWindow window(context());
    // Remembered off, every window built later starts with the broad search off, as
    // theBroadSearchBoxDecidesHowTextsAreFound expects.
    window.findChild<QCheckBox*>("broadSearchCheck")->setChecked(false);
  }

  // Recorders are reset before the window is built, so messages from loading its lists land in an
  // empty sink.
  void init() {
    sink_.messages.clear();
    opener_ = RecordingOpener{};
    navigator_ = RecordingNavigator{};
    exporter_ = RecordingExporter{};
    // By default each search succeeds and opens "/tmp/resultado.xlsx" through opener_.
    exporter_.answer = written("/tmp/resultado.xlsx");
    // A top-level window; held by QPointer so a test can see it delete itself.
    form_ = new SearchWindow(context(), nullptr);
    form_->setExporter(exporter_.callable());
    // Waits until the lists are filled, so every test starts from the loaded window.
    QVERIFY(ui_testing::listsLoaded(form_));
  }

  // Deleting through data() does nothing when the window already unloaded itself and the QPointer
  // is null.
  void cleanup() { delete form_.data(); }

  // The designed size, colours, font, texts and positions of the form.
  void theWindowIsLaidOutAsDesigned() {
    QCOMPARE(form_->objectName(), QString("SearchWindow"));
    QCOMPARE(form_->windowTitle(), QString::fromUtf8("Búsqueda de iniciativas"));
    QCOMPARE(form_->size(), QSize(792, 483));
    QCOMPARE(form_->palette().color(QPalette::Window), QColor(128, 128, 128));
    QCOMPARE(form_->font().pointSizeF(), 8.25);
    QVERIFY(form_->font().families().contains("Arial"));
    QCOMPARE(label("titleLabel")->text(), QString("Iniciativas de reforma electoral federal"));
    QCOMPARE(label("subtitleLabel")->text(),
             QString("      (legislaturas LVII, LVIII, LIX, LX y LXI)"));
    QCOMPARE(label("instanciaLabel")->text(),
             QString::fromUtf8("Tipo de instancia  u órgano que presentó la iniciativa:"));
    QCOMPARE(label("startDateHint")->text(), QString("dd / mm / yyyy"));
    QCOMPARE(
        text("palabraTxt")->toolTip(),
        QString::fromUtf8("Anote la(s) palabra(s) clave que espera encontrar en la síntesis de "
                          "las iniciativas de su interés."));
    QCOMPARE(text("legisladorTxt")->toolTip(),
             QString::fromUtf8("Anote el nombre completo o uno de los nombres o apellidos de la "
                               "persona que presentó alguna iniciativa de reforma."));
    // Twips over 15.
    QCOMPARE(list("legislaturaCbo")->geometry(), QRect(16, 104, 113, 21));
    QCOMPARE(list("legislacionCbo")->geometry(), QRect(384, 200, 393, 21));
    QCOMPARE(text("startDateEdit")->geometry(), QRect(208, 344, 97, 25));
    QCOMPARE(text("endDateEdit")->geometry(), QRect(456, 344, 97, 25));
    QCOMPARE(button("startDateCalendarButton")->geometry(), QRect(312, 336, 41, 41));
    QCOMPARE(button("endDateCalendarButton")->geometry(), QRect(560, 336, 41, 41));
    QCOMPARE(button("exitButton")->geometry(), QRect(552, 424, 81, 33));
    // Selection-only lists and the two editable ones.
    for (const char* name : {"legislaturaCbo", "temaGralCbo", "instanciaCbo", "partidoCbo"})
      QVERIFY2(!list(name)->isEditable(), name);
    QVERIFY(list("temaEspecificoCbo")->isEditable());
    QVERIFY(list("legislacionCbo")->isEditable());
    QCOMPARE(button("searchButton")->text(), QString("&Buscar"));
    QCOMPARE(button("clearButton")->text(), QString("&Limpiar"));
    QCOMPARE(button("backButton")->text(), QString("&Atras"));
    QCOMPARE(button("exitButton")->text(), QString("&Salir"));
    for (const char* name : {"startDateCalendarButton", "endDateCalendarButton"}) {
      QVERIFY(button(name)->text().isEmpty());
      QVERIFY(!button(name)->icon().pixmap(32, 32).isNull());
    }
    // No button is autoDefault or default, which is why Enter in a text field clicks nothing in
    // theTabOrderAndTheAccessKeys.
    for (QPushButton* b : form_->findChildren<QPushButton*>()) {
      QVERIFY(!b->autoDefault());
      QVERIFY(!b->isDefault());
    }
  }

  // The understood line lies right under the keyword box, clear of every other control.
  void theUnderstoodLineHasARoomOfItsOwn() {
    auto* line = form_->findChild<QLabel*>("understoodLine");
    const QRect keyword = text("palabraTxt")->geometry();
    QCOMPARE(line->x(), keyword.x());
    // QRect::bottom is the last row inside the box, so y greater than it means no overlap, and the
    // gap stays within 5 pixels.
    QVERIFY(line->y() > keyword.bottom() && line->y() - keyword.bottom() <= 5);
    QVERIFY(line->width() > keyword.width());
    QVERIFY(line->height() >= 2 * line->fontMetrics().lineSpacing());  // two lines of criteria
    // Only the direct children of the line's parent are compared with it.
    for (QWidget* control :
         line->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      QVERIFY2(control == line || !control->geometry().intersects(line->geometry()),
               qPrintable(control->objectName()));
  }

  // Taking an understood criterion back quotes the words that named it, each place that named
  // an entry a phrase of its own, and keeps the rest as typed; the keyword then names no such
  // criterion.
  void takingACriterionBackQuotesItsWords_data() {
    // Each row: the keyword typed, the kind of criterion to take back, and the keyword expected
    // after quoting.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("quoted");
    // Kinds are stored as int so that the data table needs no registered enum type.
    const int partido = int(store::UnderstoodCriterion::Kind::Partido);
    const int anios = int(store::UnderstoodCriterion::Kind::Anios);
    QTest::newRow("one word") << "coaliciones PT" << partido << R"(coaliciones "PT")";
    QTest::newRow("two parties side by side")
        << "coaliciones PT PRD" << partido << R"(coaliciones "PT" "PRD")";
    QTest::newRow("two places, blanks kept")
        << "PT  coaliciones\tPRD" << partido << "\"PT\"  coaliciones\t\"PRD\"";
    QTest::newRow("an entry of two words")
        << "Nueva   Alianza reforma" << partido << R"("Nueva   Alianza" reforma)";
    QTest::newRow("a quoted word before it")
        << R"("PT" coaliciones PT)" << partido << R"("PT" coaliciones "PT")";
    // "pt" is a common word in the vocabulary below, so only the upper-case word names the party
    // and only it gets quotes.
    QTest::newRow("a common word before it") << "pt PT" << partido << R"(pt "PT")";
    // Only the years are quoted when the years are taken back; the party word stays as typed.
    QTest::newRow("years beside a party")
        << "PT 2005-2007 urna" << anios << R"(PT "2005-2007" urna)";
  }
  void takingACriterionBackQuotesItsWords() {
    QFETCH(QString, keyword);
    QFETCH(int, kind);
    QFETCH(QString, quoted);
    // A vocabulary built by hand, so understanding is tested without any database.
    store::QuestionVocabulary vocabulary;
    vocabulary.partidos = {"PT", "PRD", "Nueva Alianza"};
    vocabulary.legislaturas = {"LIX"};
    vocabulary.commonWords = {"pt"};
    // The first understood criterion of the row's kind, or nullopt when there is none.
    const auto named = [&](const std::string& typed) -> std::optional<store::UnderstoodCriterion> {
      for (const store::UnderstoodCriterion& criterion :
           store::understandQuestion(typed, vocabulary).criteria)
        if (int(criterion.kind) == kind) return criterion;
      return std::nullopt;
    };
    const auto criterion = named(keyword.toStdString());
    // Precondition: the keyword as typed must name a criterion of that kind, or the rewrite has
    // nothing to take back.
    QVERIFY(criterion);
    const std::string rewritten =
        ui::keywordWithCriterionQuoted(keyword.toStdString(), *criterion, vocabulary);
    QCOMPARE(QString::fromStdString(rewritten), quoted);
    // After the rewrite no criterion of that kind is understood: the quoted words are now a
    // phrase.
    QVERIFY(!named(rewritten));
  }

  void loadingFillsTheListsFromTheDatabase() {
    // The window's lists are compared with what the store reads from the same database.
    const store::CriteriaLists lists = store::fillCriteriaLists(dbPath());
    QCOMPARE(entries(list("legislaturaCbo")),
             withSentinel(store::kAllLegislatures, lists.legislaturas));
    QCOMPARE(entries(list("temaGralCbo")),
             withSentinel(store::kAllGeneralTopics, lists.temasGenerales));
    QCOMPARE(entries(list("partidoCbo")), withSentinel(store::kAllParties, lists.partidos));
    QCOMPARE(entries(list("instanciaCbo")), withSentinel(store::kAllBodies, lists.instancias));
    QCOMPARE(entries(list("legislacionCbo")), withSentinel(store::kAllLaws, lists.legislaciones));
    // The sentinel plus two legislatures from the three records.
    QCOMPARE(list("legislaturaCbo")->count(), 3);
    QCOMPARE(list("partidoCbo")->count(), 4);  // PAN, PRI, PVEM; never "No aplica"
    QVERIFY(!entries(list("legislacionCbo")).contains("No aplica"));
    for (const char* name :
         {"legislaturaCbo", "temaGralCbo", "partidoCbo", "instanciaCbo", "legislacionCbo"})
      QCOMPARE(list(name)->currentIndex(), 0);
    // Holds no entries until a general topic is picked; its edit still shows the sentinel text.
    QCOMPARE(list("temaEspecificoCbo")->count(), 0);
    QCOMPARE(list("temaEspecificoCbo")->currentText(),
             QString::fromUtf8(store::kAllSpecificTopics));
    QVERIFY(text("startDateEdit")->text().isEmpty());
    QVERIFY(text("endDateEdit")->text().isEmpty());
    QVERIFY(sink_.messages.empty());
  }

  // A text cut in a closed list shows whole in its tool tip; an open list shows every entry whole.
  void theListsShowTheirWholeText() {
    // An active, shown window is needed for popups and tool tips to behave as on screen.
    showActive();
    QComboBox* legislature = list("legislaturaCbo");
    const QString all = QString::fromUtf8(store::kAllLegislatures);
    // "Todas las legislaturas" does not fit its list, designed 113 pixels wide.
    QCOMPARE(legislature->toolTip(), all);
    pick(legislature, "LXI");
    // "LXI" fits the list, so no tool tip is set for it.
    QCOMPARE(legislature->toolTip(), QString());
    legislature->showPopup();
    QAbstractItemView* view = legislature->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // The open popup is at least as wide as the sentinel's text, so that entry is never cut.
    QVERIFY(view->viewport()->width() >= view->fontMetrics().horizontalAdvance(all));
    legislature->hidePopup();
  }

  void aMissingDatabaseIsReportedAndTheWindowOpensWithSentinelsOnly() {
    ui::AppContext missing = context();
    missing.databaseOverride = folder_.file("no_existe.mdb");
    // A window of its own beside init's, so the missing path does not touch form_.
    QPointer<SearchWindow> form = new SearchWindow(missing);
    QVERIFY(ui_testing::listsLoaded(form));
    // Exactly one message, critical, naming the missing file.
    QCOMPARE(sink_.messages.size(), std::size_t(1));
    QCOMPARE(sink_.messages[0].icon, ui::MessageIcon::Critical);
    QVERIFY2(sink_.messages[0].text.contains(QString::fromStdString(missing.databaseOverride)),
             qPrintable(sink_.messages[0].text));
    // Only the sentinel, since nothing could be read.
    QCOMPARE(form->findChild<QComboBox*>("legislaturaCbo")->count(), 1);
    QCOMPARE(form->findChild<QComboBox*>("legislacionCbo")->currentText(),
             QString::fromUtf8(store::kAllLaws));
    QCOMPARE(form->findChild<QComboBox*>("temaEspecificoCbo")->currentText(),
             QString::fromUtf8(store::kAllSpecificTopics));
    delete form.data();
  }

  // A search saved, the window cleared, the search shown again: the same criteria; a value
  // this database's list lacks is named. The searches made are the recent ones.
  void aSavedSearchFillsTheWindowAgain() {
    // The configuration folder points at a temporary one for this test and is unset at its end.
    TempFolder config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
    showActive();
    pick(list("temaGralCbo"), "Financiamiento");
    // Picking a general topic refills the specific topics, which must arrive before one is picked.
    QVERIFY(ui_testing::listsLoaded(form_));
    pick(list("temaEspecificoCbo"), QString::fromUtf8("Fiscalización"));
    pick(list("partidoCbo"), "PVEM");
    // The "ñ" goes through the non-ASCII path of type().
    type(text("palabraTxt"), QString::fromUtf8("topes año"));
    const store::SearchCriteria saved = form_->criteria();
    QVERIFY(form_->saveSearchAs(QString::fromUtf8("Mía")));
    QTest::mouseClick(button("clearButton"), Qt::LeftButton);
    QVERIFY(ui_testing::listsLoaded(form_));
    QCOMPARE(form_->criteria().partido, std::string(store::kAllParties));
    form_->showSearch(*store::savedSearch("Mía"));
    QVERIFY(ui_testing::listsLoaded(form_));
    // QTRY because showing a saved search reloads lists before its criteria are all in place.
    QTRY_COMPARE(store::savedSearchText(form_->criteria()), store::savedSearchText(saved));
    QVERIFY(sink_.messages.empty());

    store::SearchCriteria gone = saved;
    // A party this database's list lacks: one message names it and the party falls back to its
    // sentinel.
    gone.partido = "PRX";
    form_->showSearch(gone);
    QCOMPARE(sink_.messages.size(), std::size_t(1));
    QVERIFY2(sink_.messages[0].text.contains(QString::fromUtf8("el partido «PRX»")),
             qPrintable(sink_.messages[0].text));
    QCOMPARE(form_->criteria().partido, std::string(store::kAllParties));

    QVERIFY(ui_testing::listsLoaded(form_));
    // Running a search records its criteria; the newest recent search is compared with the
    // window's.
    clickSearch();
    QTRY_VERIFY(!form_->searching());
    QVERIFY(!store::recentSearches().empty());
    QCOMPARE(store::savedSearchText(store::recentSearches().front()),
             store::savedSearchText(form_->criteria()));
    qunsetenv("XDG_CONFIG_HOME");
  }

  void pickingAGeneralTopicRefillsTheSpecificTopics() {
    showActive();
    QComboBox* general = list("temaGralCbo");
    QComboBox* specific = list("temaEspecificoCbo");
    pick(general, "Financiamiento");
    QVERIFY(ui_testing::listsLoaded(form_));
    // The sentinel then the two specific topics of the records under "Financiamiento", in the
    // order shown.
    QCOMPARE(entries(specific),
             (QStringList{QString::fromUtf8(store::kAllSpecificTopics), "Topes de gasto",
                          QString::fromUtf8("Fiscalización")}));
    QCOMPARE(specific->currentIndex(), 0);
    // Focus stays on the general list after the pick, as after a user's click.
    QCOMPARE(focusName(), QString("temaGralCbo"));

    // A topic with quotes is searched safely.
    pick(general, "Candidatos 'independientes'");
    QVERIFY(ui_testing::listsLoaded(form_));
    QCOMPARE(entries(specific),
             (QStringList{QString::fromUtf8(store::kAllSpecificTopics), "Registro"}));
    QVERIFY(sink_.messages.empty());

    // Back to the sentinel: emptied, no query (the database could be gone by now).
    std::filesystem::rename(dbPath(), dbPath() + ".lejos");
    pick(general, QString::fromUtf8(store::kAllGeneralTopics));
    // Put back before any assertion, so later tests find the database.
    std::filesystem::rename(dbPath() + ".lejos", dbPath());
    QCOMPARE(specific->count(), 0);
    QCOMPARE(specific->currentText(), QString::fromUtf8(store::kAllSpecificTopics));
    QVERIFY(sink_.messages.empty());
  }

  void aDatabaseLostAfterLoadingIsReportedWhenRefillingSpecificTopics() {
    form_->show();
    // Moved away after loading, so only the refill of specific topics meets the missing file.
    std::filesystem::rename(dbPath(), dbPath() + ".lejos");
    pick(list("temaGralCbo"), "Financiamiento");
    QVERIFY(ui_testing::listsLoaded(form_));
    // Put back before the checks, so a failing check still leaves the database for later tests.
    std::filesystem::rename(dbPath() + ".lejos", dbPath());
    QCOMPARE(sink_.messages.size(), std::size_t(1));
    QVERIFY(sink_.messages[0].text.contains(QString::fromStdString(dbPath())));
    // Only the sentinel remains when the refill fails.
    QCOMPARE(entries(list("temaEspecificoCbo")),
             QStringList{QString::fromUtf8(store::kAllSpecificTopics)});
  }

  // The broad search box, remembered for the user; the count line and "&Buscar" follow it.
  void theBroadSearchBoxDecidesHowTextsAreFound() {
    showActive();
    auto* broad = form_->findChild<QCheckBox*>("broadSearchCheck");
    QCOMPARE(broad->text().remove('&').replace('\n', ' '),
             QString::fromUtf8(
                 "Búsqueda amplia: sin distinguir acentos, plurales ni orden de las palabras"));
    // Off as remembered from initTestCase.
    QVERIFY(!broad->isChecked());
    QLabel* count = label("matchCountNote");
    // Typed as an exact search, "perez juan" matches no text, so the line tells that only the
    // broad search would find 1.
    type(text("legisladorTxt"), "perez juan");
    QTRY_COMPARE(count->text(), ui::onlyBroadCountText(1));
    // Alt+M is the check box's access key; QTRY waits for the delayed click.
    QTest::keyClick(text("legisladorTxt"), Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY(broad->isChecked());
    // With the broad search on: one initiative, one record.
    QTRY_COMPARE(count->text(), ui::matchCountText(store::SearchCount{1, 1}));
    clickSearch();
    store::SearchCriteria expected;
    expected.legislador = "perez juan";
    expected.amplia = true;
    // The search hands the export the plan of the broad criteria, shown here by comparing SQL
    // texts.
    QCOMPARE(exporter_.sqls, std::vector<std::string>{store::SearchPlan(expected).sql()});
    {
      // A new window reads the choice back, so it was remembered.
      SearchWindow again(context());
      QVERIFY(again.findChild<QCheckBox*>("broadSearchCheck")->isChecked());
    }
    // Set off again so later tests start with the box off, since the choice outlives this window.
    broad->setChecked(false);
    QTRY_COMPARE(count->text(), ui::onlyBroadCountText(1));
  }

  void theTabOrderAndTheAccessKeys() {
    showActive();
    list("legislaturaCbo")->setFocus();
    QStringList order{focusName()};
    // 21 Tabs from the first list cover every control once and come back to it.
    for (int k = 0; k < 21; ++k) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order << focusName();
    }
    QCOMPARE(order, (QStringList{"legislaturaCbo",
                                 "temaGralCbo",
                                 "temaEspecificoCbo",
                                 "instanciaCbo",
                                 "partidoCbo",
                                 "legislacionCbo",
                                 "palabraTxt",
                                 "legisladorTxt",
                                 "startDateEdit",
                                 "startDateCalendarButton",
                                 "searchButton",
                                 "clearButton",
                                 "backButton",
                                 "exitButton",
                                 "endDateEdit",
                                 "endDateCalendarButton",
                                 "openResultsFolderButton",
                                 "broadSearchCheck",
                                 "viewListButton",
                                 "searchesButton",
                                 "databaseButton",
                                 "legislaturaCbo"}));

    // Enter and Esc in a text field trigger no button; Enter on a focused button clicks it.
    text("palabraTxt")->setFocus();
    // Typed so the text can be checked as untouched after Enter and Esc.
    type(text("palabraTxt"), "urna");
    QTest::keyClick(text("palabraTxt"), Qt::Key_Return);
    QTest::keyClick(text("palabraTxt"), Qt::Key_Escape);
    // No export ran, the text stayed and the window stayed open.
    QVERIFY(exporter_.sqls.empty());
    QCOMPARE(text("palabraTxt")->text(), QString("urna"));
    QVERIFY(form_->isVisible());

    // Alt+B searches, Alt+L clears, Alt+A goes back (an access key clicks a moment later).
    QTest::keyClick(text("palabraTxt"), Qt::Key_B, Qt::AltModifier);
    // Waits for the export to be called, because the access key clicks only after a moment.
    QTRY_VERIFY(!form_->searching() && !exporter_.sqls.empty());
    QCOMPARE(exporter_.sqls.size(), std::size_t(1));
    // The SQL carries the typed keyword.
    QVERIFY(exporter_.sqls[0].find("urna") != std::string::npos);
    button("searchButton")->setFocus();
    // Return on the focused button clicks it: a second search.
    QTest::keyClick(button("searchButton"), Qt::Key_Return);
    QTRY_VERIFY(!form_->searching());
    QCOMPARE(exporter_.sqls.size(), std::size_t(2));
    QTest::keyClick(text("palabraTxt"), Qt::Key_L, Qt::AltModifier);
    // Alt+L clears the typed text.
    QTRY_VERIFY(text("palabraTxt")->text().isEmpty());
    QTest::keyClick(text("palabraTxt"), Qt::Key_A, Qt::AltModifier);
    // Alt+A goes back: the window unloads, then the main menu shows.
    QTRY_COMPARE(navigator_.calls, (QStringList{"unloadEntryScreen", "showMainMenu"}));
  }

  // Every criterion set through the controls; the export must receive the SQL of exactly those
  // criteria.
  void searchHandsTheExportTheQueryOfTheChosenCriteria() {
    form_->show();
    pick(list("legislaturaCbo"), "LXI");
    pick(list("temaGralCbo"), "Financiamiento");
    QVERIFY(ui_testing::listsLoaded(form_));
    pick(list("temaEspecificoCbo"), QString::fromUtf8("Fiscalización"));
    pick(list("instanciaCbo"), "Senador");
    pick(list("partidoCbo"), "PVEM");
    // Selecting all first makes the typing replace the sentinel shown in the editable list.
    list("legislacionCbo")->lineEdit()->selectAll();
    type(list("legislacionCbo")->lineEdit(), "COFIPE");
    type(text("palabraTxt"), QString::fromUtf8("reforma topes año"));
    type(text("legisladorTxt"), QString::fromUtf8("Pérez"));
    // A one-digit day is typed and expected back in the criteria as typed.
    type(text("startDateEdit"), "1/03/2010");
    type(text("endDateEdit"), "20/11/2011");
    clickSearch();

    store::SearchCriteria expected;
    expected.legislatura = "LXI";
    expected.temaGeneral = "Financiamiento";
    expected.temaEspecifico = "Fiscalización";
    expected.instancia = "Senador";
    expected.partido = "PVEM";
    expected.legislacion = "COFIPE";
    expected.palabra = "reforma topes año";
    expected.legislador = "Pérez";
    expected.desde = "1/03/2010";
    expected.hasta = "20/11/2011";
    QCOMPARE(exporter_.sqls.size(), std::size_t(1));
    // Equal SQL texts show the window built its plan from the same criteria as expected.
    QCOMPARE(QString::fromStdString(exporter_.sqls[0]),
             QString::fromStdString(store::SearchPlan(expected).sql()));
    // The workbook from the default answer goes to the opener.
    QCOMPARE(opener_.paths, std::vector<std::string>{"/tmp/resultado.xlsx"});
    QVERIFY(sink_.messages.empty());

    // "&Limpiar" puts every criterion back to no restriction, without reading the database.
    std::filesystem::rename(dbPath(), dbPath() + ".lejos");
    QTest::mouseClick(button("clearButton"), Qt::LeftButton);
    std::filesystem::rename(dbPath() + ".lejos", dbPath());
    for (const char* name :
         {"legislaturaCbo", "temaGralCbo", "partidoCbo", "instanciaCbo", "legislacionCbo"})
      QCOMPARE(list(name)->currentIndex(), 0);
    QCOMPARE(list("legislacionCbo")->currentText(), QString::fromUtf8(store::kAllLaws));
    QCOMPARE(list("temaEspecificoCbo")->count(), 0);
    QCOMPARE(list("temaEspecificoCbo")->currentText(),
             QString::fromUtf8(store::kAllSpecificTopics));
    QCOMPARE(list("partidoCbo")->count(), 4);  // the lists keep their entries
    for (const char* name : {"palabraTxt", "legisladorTxt", "startDateEdit", "endDateEdit"})
      QVERIFY2(text(name)->text().isEmpty(), name);
    QVERIFY(sink_.messages.empty());

    clickSearch();
    QCOMPARE(exporter_.sqls.size(), std::size_t(2));
    // A cleared window searches as a default SearchCriteria.
    QCOMPARE(exporter_.sqls[1], store::SearchPlan(store::SearchCriteria{}).sql());
  }

  void clearResetsTypedTextsInTheEditableLists() {
    form_->show();
    list("temaEspecificoCbo")->lineEdit()->selectAll();
    type(list("temaEspecificoCbo")->lineEdit(), "Topes");
    list("legislacionCbo")->lineEdit()->selectAll();
    type(list("legislacionCbo")->lineEdit(), QString::fromUtf8("Ley de Partidos Políticos"));
    // Typed text leaves the list on its first entry: it is not chosen as an entry.
    QCOMPARE(list("legislacionCbo")->currentIndex(), 0);  // typed, not an entry
    QTest::mouseClick(button("clearButton"), Qt::LeftButton);
    QCOMPARE(list("temaEspecificoCbo")->currentText(),
             QString::fromUtf8(store::kAllSpecificTopics));
    QCOMPARE(list("legislacionCbo")->currentText(), QString::fromUtf8(store::kAllLaws));
    // The sentinel plus the two laws from the records, "No aplica" left out.
    QCOMPARE(list("legislacionCbo")->count(), 3);  // the typed text did not become an entry
  }

  void anInvalidDateStopsTheSearchWithItsMessage_data() {
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");
    const QString invalid = QString::fromUtf8("Fecha inválida, verifique por favor");
    // Rows: start text, end text, the field expected to take focus, and the message expected.
    QTest::newRow("start not a date") << "abc"
                                      << "20/11/2011"
                                      << "startDateEdit" << invalid;
    // 30 February does not exist, so the date fails although it has the right shape.
    QTest::newRow("start with no such day") << "30/02/2010"
                                            << ""
                                            << "startDateEdit" << invalid;
    QTest::newRow("end not a date") << "5/03/2010"
                                    << "mañana"
                                    << "endDateEdit" << invalid;
    QTest::newRow("end alone with no such day") << ""
                                                << "31/02/2009"
                                                << "endDateEdit" << invalid;
    // Both dates valid but start after end: focus goes to the start field with its own message.
    QTest::newRow("reversed range") << "6/03/2010"
                                    << "5/03/2010"
                                    << "startDateEdit"
                                    << "La fecha inicial es posterior a la fecha final.";
  }
  void anInvalidDateStopsTheSearchWithItsMessage() {
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    showActive();
    // setText rather than typing, so the exact texts reach the check.
    text("startDateEdit")->setText(desde);
    text("endDateEdit")->setText(hasta);
    clickSearch();
    // Neither an export nor an opener call happened.
    QVERIFY(exporter_.sqls.empty());
    QVERIFY(opener_.paths.empty());
    QCOMPARE(sink_.messages.size(), std::size_t(1));
    QCOMPARE(sink_.messages[0].icon, ui::MessageIcon::Critical);
    QCOMPARE(sink_.messages[0].text, message);
    QCOMPARE(focusName(), focus);
    // The start text is left as given, not corrected.
    QCOMPARE(text("startDateEdit")->text(), desde);
  }

  // Messages accumulate: no records gives message 0 (information), failure message 1 (critical),
  // the written workbook with two warnings message 2 (warning) and the refused opening message 3,
  // hence 4.
  void theOutcomesOfASearchAreToldInMessages() {
    form_->show();
    exporter_.answer = exporting::ExportResult{};
    exporter_.answer.status = exporting::ExportResult::Status::NoRecords;
    exporter_.answer.message = exporting::kNoRecordsMessage;
    clickSearch();
    QCOMPARE(sink_.messages.back().icon, ui::MessageIcon::Information);
    QCOMPARE(sink_.messages.back().text,
             QString::fromUtf8("No se encontrarón registros con los criterios seleccionados"));

    exporter_.answer.status = exporting::ExportResult::Status::Failed;
    exporter_.answer.message = "No se pudo escribir el libro «x.xlsx»: disco lleno";
    clickSearch();
    QCOMPARE(sink_.messages.back().icon, ui::MessageIcon::Critical);
    QCOMPARE(sink_.messages.back().text,
             QString::fromUtf8("No se pudo escribir el libro «x.xlsx»: disco lleno"));
    QVERIFY(opener_.paths.empty());

    exporter_.answer = written("/tmp/grande.xlsx");
    exporter_.answer.warnings = {"Primera advertencia.", "Segunda advertencia."};
    // The opener refuses, so the window must tell that the workbook could not be opened.
    opener_.accepts = false;
    clickSearch();
    QCOMPARE(sink_.messages.size(), std::size_t(4));
    QCOMPARE(sink_.messages[2].icon, ui::MessageIcon::Warning);
    // Warnings are joined by a newline into one message.
    QCOMPARE(sink_.messages[2].text, QString("Primera advertencia.\nSegunda advertencia."));
    QCOMPARE(opener_.paths, std::vector<std::string>{"/tmp/grande.xlsx"});
    QVERIFY2(sink_.messages[3].text.contains("/tmp/grande.xlsx"),
             qPrintable(sink_.messages[3].text));
    QVERIFY(sink_.messages[3].text.contains("no se pudo abrir"));
  }

  // The window tells where the results go and opens their folder; an opener that fails is
  // told, naming the file or folder.
  void theWindowTellsWhereTheWorkbookIs() {
    form_->show();
    // The same folder that context() sets as the results folder.
    const std::string folder = folder_.path() + "/resultados";
    QVERIFY(label("resultsNote")->toolTip().contains(QString::fromStdString(folder)));
    QTest::mouseClick(button("openResultsFolderButton"), Qt::LeftButton);
    QCOMPARE(opener_.paths, std::vector<std::string>{folder});
    // The recording opener only records, so the folder must exist because the window made it.
    QVERIFY(std::filesystem::is_directory(folder));

    clickSearch();
    // After a search the note names the workbook just written.
    QVERIFY(label("resultsNote")->toolTip().contains("/tmp/resultado.xlsx"));
    // A refusing opener: one message, naming the folder.
    opener_.accepts = false;
    QTest::mouseClick(button("openResultsFolderButton"), Qt::LeftButton);
    QCOMPARE(sink_.messages.size(), std::size_t(1));
    QVERIFY(sink_.messages[0].text.contains(QString::fromStdString(folder)));
  }

  void qtsOwnTextsAreSpanish() {
    // The Ok button's text without its access key marker reads "Aceptar".
    QVERIFY(ui::installQtTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Information, "", "", QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text().remove('&'), QString("Aceptar"));
  }

  // The real opener believes the launcher's exit status, not its start.
  void theDesktopOpenerTellsALauncherThatFailed() {
    // "true" exits with 0 and "false" with 1; a launcher that cannot start fails as well.
    QVERIFY(ui::DesktopOpener("true").open("/tmp/x.xlsx"));
    QVERIFY(!ui::DesktopOpener("false").open("/tmp/x.xlsx"));
    QVERIFY(!ui::DesktopOpener("/no/such/launcher").open("/tmp/x.xlsx"));
  }

  // A click that arrives while a search runs starts no second search.
  void aSecondClickDuringASearchIsIgnored() {
    showActive();
    QPushButton* search = button("searchButton");
    // Press and release are aimed at the button's centre, in local and global coordinates.
    const QPoint centre = search->rect().center();
    const QPoint global = search->mapToGlobal(centre);
    // From inside the export, a full click is posted to the search button; it waits in the event
    // queue while the search runs.
    form_->setExporter([&](const store::SearchPlan& plan, exporting::ExportProgress*) {
      const std::string sql = plan.sql();
      exporter_.sqls.push_back(sql);
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(search, new QMouseEvent(type, centre, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
      return written("/tmp/doble.xlsx");
    });
    clickSearch();
    // One SQL: the posted click started nothing.
    QCOMPARE(exporter_.sqls.size(), std::size_t(1));
    QCOMPARE(opener_.paths, std::vector<std::string>{"/tmp/doble.xlsx"});
  }

  // "Cancelar" stops a query that would never end: no workbook, no message, and the window
  // searches again.
  void cancelStopsAnEndlessSearch() {
    // A folder of its own holding an endless database, so the real export's query never ends by
    // itself.
    TempFolder endless;
    writeEndlessDatabase(endless.file("Propuestario.mdb"));
    const std::string results = endless.file("resultados");
    form_->setExporter([&](const store::SearchPlan& plan, exporting::ExportProgress* progress) {
      const std::string sql = plan.sql();
      return exporting::exportToNewWorkbook(sql, results, endless.file("Propuestario.mdb"),
                                            endless.path(), progress);
    });
    form_->show();
    bool cancelShown = false, progressNamed = false;
    // Polls every 10 ms until the progress dialog is visible, then records its button and names
    // and clicks Cancel; it refers to itself by reference, so it must live until clickSearch
    // returns.
    std::function<void()> cancelWhenShown = [&] {
      auto* progress = form_->findChild<QProgressDialog*>("exportProgress");
      if (!progress || !progress->isVisible()) return QTimer::singleShot(10, cancelWhenShown);
      auto* cancel = progress->findChild<QPushButton*>();
      cancelShown = cancel->text() == "Cancelar" && cancel->isEnabled();
      progressNamed = progress->windowTitle() == QString::fromUtf8("Escribiendo el libro…") &&
                      progress->findChild<QProgressBar*>()->accessibleName() ==
                          QString::fromUtf8("Avance del libro de resultados");
      QTest::mouseClick(cancel, Qt::LeftButton);
    };
    // Queued before the search starts and run while clickSearch waits.
    QTimer::singleShot(0, cancelWhenShown);
    clickSearch();
    QVERIFY(cancelShown);
    QVERIFY(progressNamed);
    // Waits for the worker's thread to finish once the query stops.
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);  // the stopped query's end
    QVERIFY(sink_.messages.empty());
    QVERIFY(opener_.paths.empty());
    // Cancelling left nothing in the results folder.
    QVERIFY(std::filesystem::is_empty(results));
    QVERIFY(form_->isEnabled());
    // The recording exporter again, to show the window searches after a cancel.
    form_->setExporter(exporter_.callable());
    clickSearch();
    QCOMPARE(exporter_.sqls.size(), std::size_t(1));
  }

  // Closing the window while its search runs stops the search as it stops the lists: a second
  // click meanwhile starts nothing, the query ends, nothing is written or told, and the busy
  // cursor goes.
  void closingTheWindowStopsARunningSearch() {
    TempFolder endless;
    writeEndlessDatabase(endless.file("Propuestario.mdb"));
    const std::string results = endless.file("resultados");
    // Atomic because the export runs on a worker thread while the test reads it.
    std::atomic<int> searches{0};
    form_->setExporter([&](const store::SearchPlan& plan, exporting::ExportProgress* progress) {
      const std::string sql = plan.sql();
      ++searches;
      return exporting::exportToNewWorkbook(sql, results, endless.file("Propuestario.mdb"),
                                            endless.path(), progress);
    });
    showActive();
    // A direct click, not clickSearch, which would wait for a search that never ends.
    QTest::mouseClick(button("searchButton"), Qt::LeftButton);
    QVERIFY(form_->searching());
    // The window is disabled during the search, so Alt+B and the second click below reach no
    // button.
    QVERIFY(!form_->isEnabled());
    QTest::keyClick(form_, Qt::Key_B, Qt::AltModifier);
    QTest::mouseClick(button("searchButton"), Qt::LeftButton);
    QTRY_VERIFY(
        form_->findChild<QProgressDialog*>("exportProgress") &&
        form_->findChild<QProgressDialog*>("exportProgress")->isVisible());  // the query runs
    // Closing unloads the window only; no main menu is shown.
    form_->close();
    QCOMPARE(navigator_.calls, QStringList{"unloadEntryScreen"});
    QVERIFY(!QGuiApplication::overrideCursor());
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // Exactly one search started despite the extra key and click.
    QCOMPARE(searches.load(), 1);
    QVERIFY(sink_.messages.empty());
    QVERIFY(opener_.paths.empty());
    QVERIFY(std::filesystem::is_empty(results));
  }

  // The worker's reports reach the dialog through the window's event queue; those that arrive
  // once the dialog is gone are dropped. The running job's flag decides whether to stop.
  void progressReportsReachTheDialogLaterAndOnlyWhileItIsThere() {
    // The job's flag, read by the progress object to say whether to stop.
    ui::StopFlag job;
    auto dialog = std::make_unique<ui::ExportProgressDialog>(form_);
    ui::QueuedExportProgress progress(&job, dialog.get());
    // 10 of 40 records: queued, so the dialog appears only once events are processed.
    progress.exportProgress(10, 40);
    QVERIFY(!form_->findChild<QProgressDialog*>());  // queued, not yet shown
    QTRY_VERIFY(form_->findChild<QProgressDialog*>());
    // A quarter of the records' share of the bar, by integer division.
    QCOMPARE(form_->findChild<QProgressDialog*>()->value(),
             ui::ExportProgressDialog::kRecordsShare / 4);  // a quarter of the records
    progress.exportProgress(20, 40);
    progress.queryStillRunning();
    // The dialog is gone before the two queued reports are delivered, so delivering them shows no
    // dialog.
    dialog.reset();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!form_->findChild<QProgressDialog*>());
    // Not cancelled until the job's flag is set.
    QVERIFY(!progress.queryCancelled());
    job.stop();
    QVERIFY(progress.queryCancelled());
  }

  // The count line follows each kind of criterion and agrees with the records that the search
  // then writes; dates that stop a search show the search's message there.
  void theCountFollowsTheCriteriaAndAgreesWithTheSearch() {
    TempFolder results;
    // Starts at -1 so no count line can match before a search has run.
    long long written = -1;
    long long writtenInitiatives = -1;  // the distinct codes of the written records
    // A real export, then the distinct codes its SQL reads, to set beside the count line.
    form_->setExporter([&](const store::SearchPlan& plan, exporting::ExportProgress* progress) {
      const std::string sql = plan.sql();
      const exporting::ExportResult result =
          exporting::exportToNewWorkbook(sql, results.path(), dbPath(), folder_.path(), progress);
      written = result.records;
      std::set<std::string> codes;
      store::StoreOperation operation(dbPath());
      for (auto& found = operation.query(sql); !found.eof(); found.moveNext())
        codes.insert(text::trimBlanks(found.field("codigo")));
      writtenInitiatives = static_cast<long long>(codes.size());
      return result;
    });
    showActive();
    QLabel* count = label("matchCountNote");
    // Searches, then waits until the count line shows the initiatives and records just written.
    const auto countAgreesWithTheSearch = [&] {
      clickSearch();
      QTRY_COMPARE(count->text(),
                   ui::matchCountText(store::SearchCount{writtenInitiatives, written}));
    };
    // Each step changes the number, so that a count left behind cannot pass.
    countAgreesWithTheSearch();
    pick(list("legislaturaCbo"), "LX");
    countAgreesWithTheSearch();
    type(text("legisladorTxt"), QString::fromUtf8("Pérez"));
    countAgreesWithTheSearch();
    text("legisladorTxt")->clear();
    // "zzzz" matches nothing: 0 records written.
    type(text("palabraTxt"), "zzzz");
    countAgreesWithTheSearch();
    QCOMPARE(written, 0);
    text("palabraTxt")->clear();
    type(text("startDateEdit"), "1/01/2011");
    countAgreesWithTheSearch();

    // A date that stops the search puts the store's own message on the count line instead of a
    // number.
    text("startDateEdit")->setText("30/02/2010");
    QTRY_COMPARE(count->text(), QString::fromUtf8(store::kInvalidDateMessage));
    text("startDateEdit")->setText("6/03/2010");
    text("endDateEdit")->setText("5/03/2010");
    QTRY_COMPARE(count->text(), QString::fromUtf8(store::kReversedRangeMessage));
  }

  void theCountIsWrittenAsSpanishWritesNumbers_data() {
    QTest::addColumn<long long>("count");
    QTest::addColumn<QString>("text");
    // Zero reads as a phrase, one in the singular.
    QTest::newRow("none") << 0LL << "Ninguna iniciativa coincide";
    QTest::newRow("one") << 1LL << "1 iniciativa";
    QTest::newRow("three digits") << 999LL << "999 iniciativas";
    // Thousands are grouped with a no-break space: 2278 reads "2 278".
    QTest::newRow("thousands") << 2278LL << QString::fromUtf8("2\u00a0278 iniciativas");
    QTest::newRow("millions") << 1000000LL << QString::fromUtf8("1\u00a0000\u00a0000 iniciativas");
  }
  void theCountIsWrittenAsSpanishWritesNumbers() {
    QFETCH(long long, count);
    QFETCH(QString, text);
    QCOMPARE(ui::matchCountText(count), text);
  }

  // Over a database whose lists never end, the window answers at once, says that the lists
  // are loading and lets the user leave; leaving stops the reading.
  void aWindowOverAnEndlessDatabaseStaysUsableAndLeavesPromptly() {
    TempFolder endless;
    writeEndlessDatabase(endless.file("Propuestario.mdb"));
    ui::AppContext over = context();
    over.databaseOverride = endless.file("Propuestario.mdb");
    // A window of its own over the endless database; its lists never finish loading.
    QPointer<SearchWindow> form = new SearchWindow(over);
    form->show();
    // While loading, the lists and "&Buscar" are disabled but the window answers.
    QVERIFY(form->listsLoading());
    QVERIFY(!form->findChild<QComboBox*>("legislaturaCbo")->isEnabled());
    QVERIFY(!form->findChild<QPushButton*>("searchButton")->isEnabled());
    auto* keyword = form->findChild<QLineEdit*>("palabraTxt");
    // Typing and clearing still work while the lists load.
    type(keyword, "urna");
    QTest::mouseClick(form->findChild<QPushButton*>("clearButton"), Qt::LeftButton);
    QVERIFY(keyword->text().isEmpty());
    QTRY_COMPARE(form->findChild<QLabel*>("matchCountNote")->text(),
                 QString::fromUtf8("Cargando las listas…"));
    // Back unloads and shows the main menu at once, without waiting for the lists.
    QTest::mouseClick(form->findChild<QPushButton*>("backButton"), Qt::LeftButton);
    QCOMPARE(navigator_.calls, (QStringList{"unloadEntryScreen", "showMainMenu"}));
    // The reading stops: the worker threads go idle.
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QVERIFY(sink_.messages.empty());
    // The window deleted itself later, so after delivering deferred deletes its QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
  }

  void aSearchShowsABusyCursorAndTheProgressOfALongExport() {
    showActive();
    int busyShape = -1;
    int progressValue = -1;
    bool enabledDuring = true;
    // The export runs on a worker thread: it looks at the window on the window's thread, after
    // the reports it has sent.
    const auto onWindowThread = [](const std::function<void()>& look) {
      QMetaObject::invokeMethod(qApp, look, Qt::BlockingQueuedConnection);
    };
    form_->setExporter([&](const store::SearchPlan&, exporting::ExportProgress* progress) {
      // The first look, before any report: the cursor shape and whether the window is enabled.
      onWindowThread([&] {
        busyShape =
            QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : -1;
        enabledDuring = form_->isEnabled();
      });
      // Reports at 256, 512 and on to 29952 (117 reports), then 30000 itself.
      for (long long k = 256; k <= 30000; k += 256) progress->exportProgress(k, 30000);
      progress->exportProgress(30000, 30000);
      progress->closingWorkbook();
      progress->workbookComplete();
      // Queued after every report, so the dialog already shows all of them.
      onWindowThread([&] {
        auto* dialog = form_->findChild<QProgressDialog*>();
        // The bar's filling in percent; 100 means full, -1 means no dialog.
        progressValue = dialog ? dialog->value() * 100 / dialog->maximum() : -1;
      });
      return written("/tmp/largo.xlsx");
    });
    clickSearch();
    QCOMPARE(busyShape, int(Qt::WaitCursor));
    QVERIFY(!enabledDuring);  // no second search can start inside the first
    QVERIFY(form_->isEnabled());
    QCOMPARE(progressValue, 100);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!form_->findChild<QProgressDialog*>());  // gone with the search
    // Focus returns to the button that was clicked.
    QCOMPARE(focusName(), QString("searchButton"));  // where the click left it
  }

  // A real export: the bar measures the records counted before the first is written, never
  // goes back, and is full only once the workbook is complete; the phase is said in words, the
  // numbers as Spanish writes them, and the dialog keeps a fixed size that holds its text.
  void theProgressFollowsARealExportUntilTheWorkbookIsComplete() {
    TempFolder data;
    std::vector<Record> records;
    // 1000 records with only a folio each, so the export has a known record count.
    for (int k = 0; k < 1000; ++k) records.push_back({{"folio", std::to_string(k)}});
    testing_support::writeInitiativesDatabase(data.file("Propuestario.mdb"), records);
    ui::AppContext over = context();
    over.databaseOverride = data.file("Propuestario.mdb");
    QPointer<SearchWindow> form = new SearchWindow(over);
    QVERIFY(ui_testing::listsLoaded(form));
    // What the dialog showed after each report.
    struct Look {
      int value, maximum;
      QSize size;
      QString text;
      bool roomForText, workbookThere;
    };
    std::vector<Look> looks;
    const std::string results = data.file("resultados");
    form->setExporter([&](const store::SearchPlan& plan, exporting::ExportProgress* progress) {
      // Wraps the window's reports so that after each one the dialog is looked at on the window's
      // thread.
      LookingAfterEachReport looking(progress, [&] {
        auto* dialog = form->findChild<QProgressDialog*>("exportProgress");
        auto* label = dialog->findChild<QLabel*>();
        bool workbookThere = false;
        // Only a finished workbook carries the .xlsx extension.
        for (const auto& file : std::filesystem::directory_iterator(results))
          workbookThere |= file.path().extension() == ".xlsx";  // not the hidden partial one
        // roomForText: the dialog has a fixed size (minimum equal to maximum) wide enough for its
        // size hint.
        looks.push_back({dialog->value(), dialog->maximum(), dialog->size(), label->text(),
                         dialog->minimumSize() == dialog->maximumSize() &&
                             dialog->sizeHint().width() <= dialog->width(),
                         workbookThere});
      });
      return exporting::exportToNewWorkbook(plan.sql(), results, data.file("Propuestario.mdb"),
                                            data.path(), &looking);
    });
    // Clicks this window's button, not form_'s.
    clickSearch(form);
    QCOMPARE(opener_.paths.size(), std::size_t(1));
    const QString writing = QString::fromUtf8("Escribiendo registros…\n%1 de 1\u00a0000 registros");
    const QString closing =
        QString::fromUtf8("Cerrando el libro…\n1\u00a0000 de 1\u00a0000 registros");
    const int rows = ui::ExportProgressDialog::kRecordsShare,
              all = ui::ExportProgressDialog::kRange;
    // Reports at 256, 512 and 768 records, at 1000, at closing and at completion.
    QCOMPARE(looks.size(), std::size_t(6));  // every 256 records, the last, closing, complete
    // Values use integer division of the records' share of the bar, so 256 of 1000 gives rows *
    // 256 / 1000.
    const std::vector<std::pair<int, QString>> expected = {
        {rows * 256 / 1000, writing.arg(256)},
        {rows * 512 / 1000, writing.arg(512)},
        {rows * 768 / 1000, writing.arg(768)},
        {rows, writing.arg(QString::fromUtf8("1\u00a0000"))},
        {rows, closing},
        {all, closing}};
    for (std::size_t k = 0; k < looks.size(); ++k) {
      QCOMPARE(looks[k].maximum, all);  // never a busy bar
      QCOMPARE(looks[k].value, expected[k].first);
      QCOMPARE(looks[k].text, expected[k].second);
      QCOMPARE(looks[k].size, looks[0].size);
      QVERIFY(looks[k].roomForText);
      // The workbook appears only at the last look, once it is complete.
      QCOMPARE(looks[k].workbookThere, k + 1 == looks.size());
    }
    delete form.data();
  }

  void theRealExportWritesAWorkbookAndOpensIt() {
    TempFolder results;
    ui::AppContext real = context();
    // A results folder of its own, so its entries can be counted afterwards.
    real.resultsFolder = results.path() + "/resultados";
    QPointer<SearchWindow> form = new SearchWindow(real);
    QVERIFY(ui_testing::listsLoaded(form));
    form->show();
    type(form->findChild<QLineEdit*>("palabraTxt"), "topes");
    clickSearch(form);
    QCOMPARE(opener_.paths.size(), std::size_t(1));
    // The workbook lies in the results folder, has the .xlsx extension and holds data.
    QVERIFY(opener_.paths[0].starts_with(real.resultsFolder + "/"));
    QVERIFY(opener_.paths[0].ends_with(".xlsx"));
    QVERIFY(std::filesystem::file_size(opener_.paths[0]) > 0);

    // An empty result leaves no empty file behind.
    form->findChild<QLineEdit*>("palabraTxt")->setText("zzzz");
    clickSearch(form);
    QCOMPARE(sink_.messages.back().text,
             QString::fromUtf8("No se encontrarón registros con los criterios seleccionados"));
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(real.resultsFolder))
      ++files;
    // Only the first workbook is in the folder.
    QCOMPARE(files, 1);
    delete form.data();
  }

  // The date buttons and what they copy after their calendar has closed.
  void theStartDateCalendarCopiesIntoTheEndDate() {
    showActive();
    text("startDateEdit")->setText("1/03/2010");
    text("endDateEdit")->setText("20/11/2011");
    // The handler is set before the click; the checks right after the click find the calendar
    // already gone.
    ui_testing::whenCalendarOpens(form_, [](CalendarDropDown* calendar) {
      QCOMPARE(calendar->objectName(), QString("startDateCalendar"));
      ui_testing::clickDay(calendar, QDate(2010, 3, 5));
    });
    QTest::mouseClick(button("startDateCalendarButton"), Qt::LeftButton);
    // The day clicked goes to the start date and is copied into the end date.
    QCOMPARE(text("startDateEdit")->text(), QString("5/03/2010"));
    QCOMPARE(text("endDateEdit")->text(), QString("5/03/2010"));
    QVERIFY(!form_->findChild<CalendarDropDown*>());  // unloaded

    // Dismissed with Esc: no field changes, a typed end date included.
    text("startDateEdit")->clear();
    text("endDateEdit")->setText("20/11/2011");
    ui_testing::whenCalendarOpens(
        form_, [](CalendarDropDown* calendar) { ui_testing::pressKey(calendar, Qt::Key_Escape); });
    QTest::mouseClick(button("startDateCalendarButton"), Qt::LeftButton);
    QCOMPARE(text("startDateEdit")->text(), QString());
    QCOMPARE(text("endDateEdit")->text(), QString("20/11/2011"));

    // A start date typed with blanks around the slashes, as the hint shows it, is a date:
    // the calendar opens on it and the search accepts it.
    text("startDateEdit")->clear();
    // Blanks around the slashes, as the hint shows; the calendar opens on 1 March 2009 and the
    // search raises no message.
    type(text("startDateEdit"), "01 / 03 / 2009");
    ui_testing::whenCalendarOpens(form_, [](CalendarDropDown* calendar) {
      QCOMPARE(calendar->calendar()->selectedDate(), QDate(2009, 3, 1));
      ui_testing::pressKey(calendar, Qt::Key_Escape);
    });
    QTest::mouseClick(button("startDateCalendarButton"), Qt::LeftButton);
    clickSearch();
    QCOMPARE(exporter_.sqls.size(), std::size_t(1));
    QVERIFY(sink_.messages.empty());
  }

  void theEndDateCalendarFillsAnEmptyStartDateOnly() {
    showActive();
    // The calendar opens under its field.
    QPoint calendarAt;
    ui_testing::whenCalendarOpens(form_, [&](CalendarDropDown* calendar) {
      QCOMPARE(calendar->objectName(), QString("endDateCalendar"));
      // The calendar's position in pixels, compared below with the placement rule.
      calendarAt = calendar->pos();
      ui_testing::clickDay(calendar, QDate(2009, 12, 31));
    });
    QTest::mouseClick(button("endDateCalendarButton"), Qt::LeftButton);
    QCOMPARE(text("endDateEdit")->text(), QString("31/12/2009"));
    // The empty start date takes the end date chosen.
    QCOMPARE(text("startDateEdit")->text(), QString("31/12/2009"));
    // Under its field, kept inside the screen's work area.
    const QPoint field = text("endDateEdit")->mapToGlobal(QPoint(0, 0));
    const QRect area = form_->screen()->availableGeometry();
    // The field's position goes in pixels; its 25-pixel height and the 173 x 158 calendar go in
    // twips (375, 2595 x 2370). The work area is top, bottom, left, right in twips; bottom() and
    // right() are the last pixels inside, hence + 1.
    const ui::DropDownPosition expected =
        ui::placeDropDown(field.x(), field.y(), 25 * 15, 173 * 15, 158 * 15,
                          ui::WorkArea{float(area.top() * 15), float((area.bottom() + 1) * 15),
                                       float(area.left() * 15), float((area.right() + 1) * 15)});
    // The placement in twips, divided by 15 and rounded, gives the expected pixel position.
    QCOMPARE(calendarAt, QPoint(qRound(expected.left / 15), qRound(expected.top / 15)));

    ui_testing::whenCalendarOpens(form_, [](CalendarDropDown* calendar) {
      // The calendar opens on the field's date; Left moves one day back and Return takes
      // 30/12/2009.
      QCOMPARE(calendar->calendar()->selectedDate(), QDate(2009, 12, 31));  // the field's date
      ui_testing::pressKey(calendar, Qt::Key_Left);
      ui_testing::pressKey(calendar, Qt::Key_Return);
    });
    QTest::mouseClick(button("endDateCalendarButton"), Qt::LeftButton);
    QCOMPARE(text("endDateEdit")->text(), QString("30/12/2009"));
    // The start date already holds a date, so it is kept.
    QCOMPARE(text("startDateEdit")->text(), QString("31/12/2009"));

    // A right click changes nothing, an empty start date included.
    text("startDateEdit")->clear();
    ui_testing::whenCalendarOpens(form_, [](CalendarDropDown* calendar) {
      // A right click on a day is not a choice: neither field changes.
      QTest::mouseClick(ui_testing::calendarGrid(calendar), Qt::RightButton, {},
                        ui_testing::dayCell(calendar, QDate(2009, 12, 3)));
    });
    QTest::mouseClick(button("endDateCalendarButton"), Qt::LeftButton);
    QCOMPARE(text("endDateEdit")->text(), QString("30/12/2009"));
    QCOMPARE(text("startDateEdit")->text(), QString());
    QVERIFY(sink_.messages.empty());
  }

  void leavingTheWindow_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("calls");
    // Rows: the button to click (empty for the close box) and the navigator calls expected in
    // order.
    QTest::newRow("back") << "backButton" << QStringList{"unloadEntryScreen", "showMainMenu"};
    // Exit records two unloads.
    QTest::newRow("exit") << "exitButton" << QStringList{"unloadEntryScreen", "unloadEntryScreen"};
    QTest::newRow("close box") << "" << QStringList{"unloadEntryScreen"};
  }
  void leavingTheWindow() {
    QFETCH(QString, how);
    QFETCH(QStringList, calls);
    form_->show();
    // An empty row closes the window as its close box would.
    if (how.isEmpty())
      form_->close();
    else
      QTest::mouseClick(button(how.toUtf8().constData()), Qt::LeftButton);
    QCOMPARE(navigator_.calls, calls);
    // The window deleted itself later; delivering deferred deletes lets its QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form_.isNull());  // unloaded: the next showing loads afresh
  }

 private:
  // The shared database in the folder kept for the whole run.
  std::string dbPath() const { return folder_.file("Propuestario.mdb"); }

  // Points the window at the test database and its results folder, and at the recording opener and
  // navigator, so every call lands in this test's recorders.
  ui::AppContext context() {
    ui::AppContext context;
    context.programFolder = folder_.path();
    context.databaseOverride = dbPath();
    context.resultsFolder = folder_.path() + "/resultados";
    context.opener = &opener_;
    context.navigator = &navigator_;
    return context;
  }

  // The search runs off the window's thread: clicks "&Buscar" and waits for the outcome.
  void clickSearch(SearchWindow* form = nullptr) {
    // Without a window given, form_ is clicked.
    if (!form) form = form_;
    QTest::mouseClick(form->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
    // QTRY keeps events flowing, so the worker's reports and the search's end are delivered while
    // waiting.
    QTRY_VERIFY(!form->searching());
  }

  // Tests that open popups or send keys need the window shown and active.
  void showActive() {
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
  }

  // Controls looked up by object name; null when the window has none.
  QComboBox* list(const char* name) { return form_->findChild<QComboBox*>(name); }
  QLineEdit* text(const char* name) { return form_->findChild<QLineEdit*>(name); }
  QPushButton* button(const char* name) { return form_->findChild<QPushButton*>(name); }
  QLabel* label(const char* name) { return form_->findChild<QLabel*>(name); }

  // Lives as long as the test object, so the database stays for every test.
  TempFolder folder_;
  RecordingSink sink_;
  // Declared after sink_, so sink_ already exists when scoped_ binds it.
  ui::ScopedMessageSink scoped_{sink_};
  RecordingOpener opener_;
  RecordingNavigator navigator_;
  RecordingExporter exporter_;
  // QPointer turns null when the window deletes itself.
  QPointer<SearchWindow> form_;
};

// Builds the application and runs every private slot in order, with init and cleanup around each
// one.
QTEST_MAIN(SearchWindowTest)
#include "test_search_window.moc"
