// Another database chosen from the search window: it replaces the one searched (its lists and
// count) and stays chosen for the next run; a file that is not a database changes nothing.
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "shell_fixture.h"
#include "support/temp_database.h"
#include "ui/common/database_choice.h"
#include "ui/search/search_window.h"

class DatabaseChoiceTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui_testing::useOwnSettings(); }

  void aChosenDatabaseReplacesTheSearchedOneAndStaysChosen() {
    ShellFixture shell;
    ui::rememberDatabase({});
    testing_support::TempFolder folder;
    const std::string second = folder.file("segunda.sqlite");
    testing_support::writeInitiativesDatabase(
        second, {{{"folio", "1"}, {"codigo", "1-LXII"}, {"legislatura", "LXII"}}});
    const std::string notADatabase = folder.file("texto.mdb");
    std::ofstream(notADatabase) << "no es una base de datos";

    shell.navigator.showSearchWindow();
    auto* first = ShellFixture::window<ui::SearchWindow>("SearchWindow");
    QVERIFY(first && ui_testing::listsLoaded(first));

    // A file that is not a database: told, and the window searches what it searched.
    first->useDatabase(notADatabase);
    QTRY_COMPARE(shell.messages.messages.size(), std::size_t(1));
    QVERIFY(ShellFixture::window<ui::SearchWindow>("SearchWindow") == first);
    QVERIFY(ui::chosenDatabase().empty());

    first->useDatabase(second);
    QTRY_VERIFY(ShellFixture::window<ui::SearchWindow>("SearchWindow") &&
                ShellFixture::window<ui::SearchWindow>("SearchWindow") != first);
    auto* replaced = ShellFixture::window<ui::SearchWindow>("SearchWindow");
    QVERIFY(ui_testing::listsLoaded(replaced));
    QVERIFY(replaced->findChild<QComboBox*>("legislaturaCbo")->findText("LXII") > 0);
    QTRY_COMPARE(replaced->findChild<QLabel*>("matchCountNote")->text(),
                 QString::fromUtf8("1 iniciativa (1 registro)"));
    QVERIFY(replaced->findChild<QToolButton*>("databaseButton")->text().contains("segunda"));
    // The next run starts on it, and the menu offers it among the recent ones.
    QCOMPARE(ui::chosenDatabase(), second);
    QCOMPARE(ui::recentDatabases().front(), second);
    QMenu* menu = replaced->findChild<QToolButton*>("databaseButton")->menu();
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction* action : menu->actions()) entries << action->text();
    QVERIFY2(entries.contains("segunda.sqlite"), qPrintable(entries.join(", ")));
    ui::rememberDatabase({});
  }
};

QTEST_MAIN(DatabaseChoiceTest)
#include "test_database_choice.moc"
