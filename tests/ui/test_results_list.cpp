// The results list and the numbers beside the list entries, on the sample database: what the
// window shows equals what the search and its count find, and a row's document goes through
// the program's opener.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <filesystem>
#include <fstream>

#include "export/links.h"
#include "store/question.h"
#include "store/search_count.h"
#include "store/search_plan.h"
#include "store/store.h"
#include "support/temp_database.h"
#include "support/ui_fixtures.h"
#include "text/text.h"
#include "ui/search/entry_counts_view.h"
#include "ui/search/initiative_pane.h"
#include "ui/search/match_count_text.h"
#include "ui/search/results_model.h"
#include "ui/search/results_window.h"
#include "ui/search/search_window.h"

using ui_testing::RecordingOpener;
using ui_testing::RecordingSink;

namespace {

// A cell's text once its page has arrived: pages are read off the window's thread.
QString shownCell(const ui::ResultsModel* model, int row, int column) {
  if (!QTest::qWaitFor([&] { return model->rowRead(row); }, 10000))
    return QStringLiteral("(sin leer)");
  return model->data(model->index(row, column)).toString();
}

const std::string kSample = PROPUESTARIO_SAMPLE_DB;

void chooseEntry(QComboBox* list, const QString& entry) {
  const int row = list->findText(entry, Qt::MatchExactly);
  QVERIFY2(row >= 0, qPrintable(entry));
  list->setCurrentIndex(row);
  emit list->activated(row);
}

}  // namespace

class ResultsListTest : public QObject {
  Q_OBJECT
 private slots:
  // The broad search box is remembered in a test settings folder, never the user's.
  void initTestCase() { ui_testing::useOwnSettings(); }

  void init() {
    if (!std::filesystem::exists(kSample)) {
      if (qgetenv("CI") == "true") QFAIL("Falta la base de ejemplo");
      QSKIP("No está la base de ejemplo");
    }
    sink_.messages.clear();
    opener_ = RecordingOpener{};
    exported_.clear();
    exportedExplanations_.clear();
    ui::AppContext context;
    context.programFolder = folder_.path();
    context.databaseOverride = kSample;
    context.opener = &opener_;
    form_ = new ui::SearchWindow(context);
    form_->setExporter([this](const store::SearchPlan& plan, exporting::ExportProgress*) {
      const std::string sql = plan.sql();
      exported_.push_back(sql);
      exportedExplanations_.push_back(plan.explanation());
      return exporting::ExportResult{};
    });
    QVERIFY(ui_testing::listsLoaded(form_));
  }
  void cleanup() { delete form_.data(); }

  // Each row is an initiative of the search, in the search's order; Enter opens its document
  // through the opener, a missing document is told by its file name, and "Exportar" writes
  // the workbook of the very criteria listed.
  void theListShowsTheSearchesInitiativesAndOpensTheirDocuments() {
    chooseEntry(form_->findChild<QComboBox*>("partidoCbo"), "PRI");
    chooseEntry(form_->findChild<QComboBox*>("legislaturaCbo"), "LIX");
    const store::SearchCriteria listed = form_->criteria();
    const std::string sql = store::SearchPlan(listed).sql();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QTest::keyClick(form_, Qt::Key_V, Qt::AltModifier);  // "&Ver la lista"
    QTRY_VERIFY(form_->findChild<ui::ResultsWindow*>(
        "ResultsWindow"));  // an access key clicks a moment later
    auto* window = form_->findChild<ui::ResultsWindow*>("ResultsWindow");
    QVERIFY(window->isVisible());
    QTRY_VERIFY(!window->reading());

    // The search's records grouped by code, in the order they come.
    std::vector<std::string> codes;
    store::StoreOperation operation(kSample);
    for (auto& found = operation.query(sql); !found.eof(); found.moveNext()) {
      const std::string code = text::trimBlanks(found.field("codigo"));
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    ui::ResultsModel* model = window->model();
    QCOMPARE(model->rowCount(), static_cast<int>(codes.size()));
    QVERIFY(codes.size() > 2);
    for (int row = 0; row < model->rowCount(); ++row)
      QCOMPARE(shownCell(model, row, 1).toStdString(), codes[static_cast<std::size_t>(row)]);
    QCOMPARE(window->findChild<QLabel*>("resultsCountLabel")->text(),
             ui::matchCountText(store::countSearchResults(kSample, store::SearchPlan(listed))));

    // The first row's document lies in the program's folder; the second's does not.
    const auto target = [&](int row) {
      shownCell(model, row, 0);
      const store::InitiativeRow initiative = model->initiative(row);
      return exporting::documentTarget(folder_.path(), initiative.codigo, initiative.legislatura);
    };
    std::ofstream(target(0)) << "documento";
    auto* table = window->findChild<QTableView*>("resultsTable");
    table->setFocus();
    table->setCurrentIndex(model->index(0, 0));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(opener_.paths, std::vector<std::string>{target(0)});
    QVERIFY(sink_.messages.empty());
    table->setCurrentIndex(model->index(1, 3));
    QTest::keyClick(table, Qt::Key_Enter);
    QCOMPARE(opener_.paths.size(), std::size_t(1));
    QCOMPARE(sink_.messages.size(), std::size_t(1));
    QVERIFY(sink_.messages[0].text.contains(QString::fromStdString(target(1))));

    // The criteria change in the search window; the list exports what it lists.
    chooseEntry(form_->findChild<QComboBox*>("partidoCbo"), "PAN");
    QTest::mouseClick(window->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
    QTRY_COMPARE(exported_, std::vector<std::string>{sql});  // the export runs off the thread
    QTRY_VERIFY(window->isEnabled());  // the list waits with the search window while it runs

    // A click on a heading sorts by that column; the rows stay the same initiatives.
    auto* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QTRY_VERIFY(!window->reading());
    QCOMPARE(model->rowCount(), static_cast<int>(codes.size()));
    std::vector<std::string> sorted;
    for (int row = 0; row < model->rowCount(); ++row)
      sorted.push_back(shownCell(model, row, 1).toStdString());
    QVERIFY(sorted != codes);
    const std::vector<std::string> inSearchOrder = codes;
    std::sort(codes.begin(), codes.end());
    std::vector<std::string> again = sorted;
    std::sort(again.begin(), again.end());
    QCOMPARE(again, codes);

    // The order list follows the heading, and gives the search's order back by keyboard.
    auto* order = window->findChild<QComboBox*>("resultsOrderList");
    QCOMPARE(order->currentText(), QString::fromUtf8("Código, ascendente"));
    order->setFocus();
    QTest::keyClick(order, Qt::Key_Home);
    QTRY_VERIFY(!window->reading());
    for (int row = 0; row < model->rowCount(); ++row)
      QCOMPARE(shownCell(model, row, 1).toStdString(),
               inSearchOrder[static_cast<std::size_t>(row)]);
  }

  // A broad keyword search lists its initiatives as the relevance-ordered search finds their
  // records, and each row's fragment marks the word looked for, whatever its accents.
  void aBroadKeywordListsByRelevanceWithFragments() {
    store::SearchCriteria criteria;
    criteria.palabra = "reelección";
    criteria.amplia = true;
    store::StoreOperation operation(kSample);
    const auto codesOf = [&](store::SearchOrder order) {
      std::vector<std::string> codes;
      for (auto& found = operation.query(store::SearchPlan(criteria, order).sql()); !found.eof();
           found.moveNext()) {
        const std::string code = text::trimBlanks(found.field("codigo"));
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
      }
      return codes;
    };
    const std::vector<std::string> codes = codesOf(store::SearchOrder::Relevance);
    QVERIFY(codes.size() > 10);
    QVERIFY(codes != codesOf(store::SearchOrder::Usual));  // the order tells them apart
    ui::AppContext context;
    context.programFolder = folder_.path();
    context.databaseOverride = kSample;
    ui::ResultsWindow window(context, {});
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.showResults(criteria);
    QTRY_VERIFY(!window.reading());
    ui::ResultsModel* model = window.model();
    QCOMPARE(model->rowCount(), static_cast<int>(codes.size()));
    QCOMPARE(model->headerData(ui::ResultsModel::kFragmentColumn, Qt::Horizontal).toString(),
             QString("Fragmento"));
    const auto folded = [](QString text) {
      text = text.normalized(QString::NormalizationForm_D).toLower();
      text.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
      return text;
    };
    for (int row = 0; row < model->rowCount(); ++row) {
      QCOMPARE(shownCell(model, row, 1).toStdString(), codes[static_cast<std::size_t>(row)]);
      const QString fragment = shownCell(model, row, ui::ResultsModel::kFragmentColumn);
      QVERIFY2(folded(fragment).contains(QString::fromUtf8("«reeleccion")), qPrintable(fragment));
    }
    // The fragments come right after the title, which shows what tells it apart (its whole
    // text in the tool tip).
    auto* table = window.findChild<QTableView*>("resultsTable");
    QHeaderView* header = table->horizontalHeader();
    const int title = static_cast<int>(store::ResultColumn::Titulo);
    QCOMPARE(header->visualIndex(ui::ResultsModel::kFragmentColumn),
             header->visualIndex(title) + 1);
    const QString shownTitle = shownCell(model, 0, title);
    const QString wholeTitle = model->data(model->index(0, title), Qt::ToolTipRole).toString();
    QVERIFY2(wholeTitle.endsWith(shownTitle.mid(1)), qPrintable(shownTitle));
    QCOMPARE(ui::distinctiveTitle(QString::fromUtf8(
                 "Que reforma y adiciona diversas disposiciones del COFIPE, en materia de X.")),
             QString::fromUtf8("…del COFIPE, en materia de X."));
    QCOMPARE(ui::distinctiveTitle(QStringLiteral("Que reforma el artículo 41")),
             QStringLiteral("Que reforma el artículo 41"));
    // The pane below shows the selected initiative, the words looked for highlighted.
    table->setCurrentIndex(model->index(2, 0));
    auto* pane = window.findChild<ui::InitiativePane*>("initiativePane");
    QTRY_VERIFY(pane->toPlainText().startsWith(QString::fromStdString(codes[2])));
    QVERIFY(pane->toHtml().contains(QStringLiteral("background-color:#fff0a0")));
    QVERIFY(pane->toPlainText().contains(QStringLiteral("Síntesis:")));
    // The exact search keeps its order and shows no fragments.
    criteria.amplia = false;
    window.showResults(criteria);
    QTRY_VERIFY(!window.reading());
    QCOMPARE(model->columnCount(), store::kResultColumnCount);
  }

  // Once the window has read the database's words, a broad keyword's words that name criteria
  // count, list and export as those criteria, and the line under the keyword box tells them;
  // a link of the line, taken from the keyboard, gives its criterion back to the words.
  void aBroadKeywordsNamedCriteriaAreToldAndCanBeTakenBack() {
    form_->findChild<QCheckBox*>("broadSearchCheck")->setChecked(true);
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    auto* keyword = form_->findChild<QLineEdit*>("palabraTxt");
    auto* line = form_->findChild<QLabel*>("understoodLine");
    auto* count = form_->findChild<QLabel*>("matchCountNote");
    keyword->setFocus();
    QTest::keyClicks(keyword, "coaliciones PT");
    const store::QuestionVocabulary vocabulary = store::readQuestionVocabulary(kSample);
    const store::SearchPlan plan(form_->criteria(), store::SearchOrder::Usual, &vocabulary);
    const auto shown = [line] {
      QTextDocument text;
      text.setHtml(line->text());
      return text.toPlainText();
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QString::fromStdString(plan.explanation()), 20000);
    QVERIFY2(shown().contains("Partido PT"), qPrintable(shown()));
    QVERIFY(line->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), shown());
    // The count is that of the plan the line tells (with «PT» a party, not a word).
    const QString named = ui::matchCountText(store::countSearchResults(kSample, plan));
    QTRY_COMPARE(count->text(), named);

    // The list and the workbook: the same records, by relevance.
    QTest::keyClick(form_, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(form_->findChild<ui::ResultsWindow*>("ResultsWindow"));
    auto* list = form_->findChild<ui::ResultsWindow*>("ResultsWindow");
    QTRY_VERIFY(!list->reading());
    QCOMPARE(list->findChild<QLabel*>("resultsCountLabel")->text(), named);
    list->close();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_));
    QTest::mouseClick(form_->findChild<QPushButton*>("searchButton"), Qt::LeftButton);
    QTRY_COMPARE(exported_.size(), std::size_t(1));
    QCOMPARE(
        exported_[0],
        store::SearchPlan(form_->criteria(), store::SearchOrder::Relevance, &vocabulary).sql());
    QCOMPARE(exportedExplanations_[0], plan.explanation());

    // Tab from the keyword lands on the party's link, the one link: the next Tab leaves the line
    // and Shift+Tab comes back to it. Enter quotes its word, which then names no party.
    QTRY_VERIFY(form_->isEnabled());
    keyword->setFocus();
    QTest::keyClick(keyword, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), line);
    QCOMPARE(line->selectedText(), QString("Partido PT"));
    QVERIFY2(line->accessibleDescription().contains(QString::fromUtf8("«Partido PT»")),
             qPrintable(line->accessibleDescription()));
    QTest::keyClick(line, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->findChild<QLineEdit*>("legisladorTxt"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), line);
    QCOMPARE(line->selectedText(), QString("Partido PT"));
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(keyword->text(), QString("coaliciones \"PT\""));
    QTRY_VERIFY(!line->isVisible());
    QCOMPARE(QApplication::focusWidget(), keyword);
    const store::SearchPlan asWords(form_->criteria(), store::SearchOrder::Usual, &vocabulary);
    QVERIFY(asWords.understood().criteria.empty());
    QTRY_COMPARE(count->text(), ui::matchCountText(store::countSearchResults(kSample, asWords)));

    // A line longer than its two lines has «…» where the criteria left out would be (before
    // what was not searched: «COFIPE» is not in this base), and shows whole in its tool tip.
    keyword->setText(
        QString::fromUtf8("reelección COFIPE PRD PAN LIX 2005-2007 aprobadas Senador"));
    const store::SearchPlan longer(form_->criteria(), store::SearchOrder::Usual, &vocabulary);
    QTRY_VERIFY(line->isVisible());
    QVERIFY2(shown().contains(QString::fromUtf8(" · …. No está en la base")), qPrintable(shown()));
    QVERIFY(shown().length() < QString::fromStdString(longer.explanation()).length());
    QVERIFY(line->heightForWidth(line->width()) <= line->height());
    QVERIFY(line->toolTip().startsWith(QString::fromStdString(longer.explanation())));
  }

  // A row whose page is still on its way shows the placeholder; nothing is read on the window's
  // thread, and the row shows itself once its page arrives.
  void aRowShowsAPlaceholderUntilItsPageArrives() {
    ui::AppContext context;
    context.programFolder = folder_.path();
    context.databaseOverride = kSample;
    ui::ResultsWindow window(context, {});
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.showResults({});
    QTRY_VERIFY(!window.reading());
    ui::ResultsModel* model = window.model();
    QCOMPARE(model->rowCount(), 789);
    const QModelIndex far = model->index(750, static_cast<int>(store::ResultColumn::Titulo));
    QCOMPARE(model->data(far).toString(), ui::ResultsModel::kPlaceholder);
    QCOMPARE(model->initiative(750).records, 0);
    QSignalSpy arrived(model, &QAbstractItemModel::dataChanged);
    QTRY_VERIFY(model->rowRead(750));
    QVERIFY(!arrived.isEmpty());
    QVERIFY(model->data(far).toString() != ui::ResultsModel::kPlaceholder);
    QVERIFY(!model->data(far).toString().isEmpty());
    QVERIFY(model->initiative(750).records > 0);
  }

  // Every entry of every list shows what the count finds with that entry chosen; the search
  // reads the entry's own text.
  void everyEntryShowsWhatItsSearchWouldFind() {
    chooseEntry(form_->findChild<QComboBox*>("temaGralCbo"),
                QString::fromUtf8("Procesos electorales"));
    QTRY_VERIFY(!form_->listsLoading());
    chooseEntry(form_->findChild<QComboBox*>("partidoCbo"), "PRD");
    auto* partido = form_->findChild<QComboBox*>("partidoCbo");
    QTRY_VERIFY(ui::shownEntryText(partido, 0).endsWith(')'));
    QTRY_VERIFY(
        ui::shownEntryText(form_->findChild<QComboBox*>("temaEspecificoCbo"), 1).endsWith(')'));
    int greyed = 0;
    for (const char* name : {"legislaturaCbo", "temaGralCbo", "temaEspecificoCbo", "instanciaCbo",
                             "partidoCbo", "legislacionCbo"}) {
      auto* list = form_->findChild<QComboBox*>(name);
      QVERIFY(list->count() > 1);
      for (int k = 0; k < list->count(); ++k) {
        // The count with this entry chosen, as `contar` makes it.
        store::SearchCriteria chosen = form_->criteria();
        const std::string entry = list->itemText(k).toStdString();
        const std::string std_name = name;
        if (std_name == "legislaturaCbo") chosen.legislatura = entry;
        if (std_name == "temaGralCbo") chosen.temaGeneral = entry;
        if (std_name == "temaEspecificoCbo") chosen.temaEspecifico = entry;
        if (std_name == "instanciaCbo") chosen.instancia = entry;
        if (std_name == "partidoCbo") chosen.partido = entry;
        if (std_name == "legislacionCbo") chosen.legislacion = entry;
        const long long initiatives =
            store::countSearchResults(kSample, store::SearchPlan(chosen)).initiatives;
        greyed += initiatives == 0;
        QCOMPARE(ui::shownEntryText(list, k),
                 list->itemText(k) + " (" + ui::spanishNumber(initiatives) + ")");
        // A screen reader hears the number too, and «ninguna» for a greyed entry.
        const QString spoken = list->itemData(k, Qt::AccessibleTextRole).toString();
        QCOMPARE(spoken, initiatives == 0
                             ? list->itemText(k) + QString::fromUtf8(", ninguna iniciativa")
                             : list->itemText(k) + ", " + ui::spanishNumber(initiatives) +
                                   (initiatives == 1 ? " iniciativa" : " iniciativas"));
      }
    }
    QVERIFY(greyed > 0);
    // Text typed into an editable list stays as typed while the numbers change.
    auto* laws = form_->findChild<QComboBox*>("legislacionCbo");
    laws->lineEdit()->setText(QStringLiteral("COFI"));
    chooseEntry(form_->findChild<QComboBox*>("legislaturaCbo"), "LX");
    QTRY_VERIFY(ui::shownEntryText(partido, 0).endsWith(')'));
    QCOMPARE(laws->lineEdit()->text(), QStringLiteral("COFI"));
    laws->lineEdit()->clear();
    chooseEntry(form_->findChild<QComboBox*>("legislaturaCbo"),
                form_->findChild<QComboBox*>("legislaturaCbo")->itemText(0));
    // The decorated text never reaches the query.
    QCOMPARE(form_->criteria().partido, std::string("PRD"));
    const std::string sql = store::SearchPlan(form_->criteria()).sql();
    QVERIFY(sql.find("partido_1 = 'PRD' OR") != std::string::npos);
    QVERIFY(sql.find("PRD (") == std::string::npos);
    QCOMPARE(partido->currentText(), QString("PRD"));
  }

  // From a change of a criterion until its own numbers arrive, the lists show none: never the
  // numbers of the criteria before it.
  void noNumberOfEarlierCriteriaIsShown() {
    auto* partido = form_->findChild<QComboBox*>("partidoCbo");
    auto* legislatura = form_->findChild<QComboBox*>("legislaturaCbo");
    QTRY_VERIFY(ui::shownEntryText(legislatura, 1).endsWith(')'));
    chooseEntry(partido, "PRD");
    QVERIFY(!ui::shownEntryText(legislatura, 1).endsWith(')'));
    store::SearchCriteria chosen = form_->criteria();
    chosen.legislatura = legislatura->itemText(1).toStdString();
    const long long initiatives =
        store::countSearchResults(kSample, store::SearchPlan(chosen)).initiatives;
    QTRY_COMPARE(ui::shownEntryText(legislatura, 1),
                 legislatura->itemText(1) + " (" + ui::spanishNumber(initiatives) + ")");
  }

 private:
  testing_support::TempFolder folder_;
  RecordingSink sink_;
  ui::ScopedMessageSink scopedSink_{sink_};
  RecordingOpener opener_;
  std::vector<std::string> exported_;
  std::vector<std::string> exportedExplanations_;
  QPointer<ui::SearchWindow> form_;
};

QTEST_MAIN(ResultsListTest)
#include "test_results_list.moc"
