// The main menu, its information list, the presentation window and the documents.
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "shell_fixture.h"

namespace {

// Shared by two tests: the menu's description label must show exactly this text, and the
// presentation window's text must contain it as one of its sentences.
const char* const kDescription =
    "La base de datos de iniciativas de reforma electoral federal sistematiza y clasifica las "
    "iniciativas "
    "de ley presentadas ante el Congreso de la Unión durante las legislaturas LVII, LVIII, LIX, LX "
    "y LXI.";

// Returns the item texts in row order, so comparing the result checks both which entries exist and
// their order; an empty list gives an empty QStringList.
QStringList entries(QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Clicks the centre of the row's on-screen rectangle through the viewport, so selection and
// activation go through the list's own mouse handling. The row must exist and the list must be
// shown, which is why callers unfold the list first.
void clickEntry(QListWidget* list, int row) {
  const QRect cell = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

}  // namespace

// Each slot builds its own ShellFixture and reaches every window through it and the object names
// that ShellFixture::window looks up.
class MainMenuTest : public QObject {
  Q_OBJECT

 private:
  // Asks the navigator for the menu and then looks the window up by name; the result can be null,
  // which the first test checks before using it.
  QWidget* menu(ShellFixture& shell) {
    shell.navigator.showMainMenu();
    return ShellFixture::window("MainMenu");
  }

  // The list is looked up only after the click, so callers get it in the state the click left it:
  // shown and refilled.
  QListWidget* unfold(QWidget* menu) {
    QTest::mouseClick(menu->findChild<QWidget*>("moreInformationButton"), Qt::LeftButton);
    return menu->findChild<QListWidget*>("moreInformationList");
  }

  // Reads the presentation window that is open as a modal, then closes it with its button.
  static void readAndClosePresentation(QStringList* texts) {
    // Called from a zero-delay timer that fires inside the modal dialog's own event loop. If no
    // dialog is modal, nothing is recorded, and the caller's count of three strings fails.
    auto* presentation = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!presentation) return;
    *texts << presentation->objectName() << presentation->windowTitle()
           << presentation->findChild<QTextBrowser*>("presentationText")->toPlainText();
    // Closing with the button ends the modal loop, which lets the click that opened the window
    // return to the test.
    QTest::mouseClick(presentation->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
  }

 private slots:
  void showsDescriptionButtonsAndHiddenList() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString("Seleccione una opción"));
    // The design size is 696 x 320; a maximum width above 696 shows that the window can still be
    // resized.
    QCOMPARE(form->size(), QSize(696, 320));
    QVERIFY(form->maximumSize().width() > 696);  // sizable
    QCOMPARE(form->findChild<QLabel*>("descriptionLabel")->text(), QString(kDescription));
    const QStringList captions = {"&Buscador de Iniciativas", "&Abrir base de datos", "&Salir"};
    const QStringList names = {"searchButton", "openDatabaseButton", "exitButton"};
    // Starts at -1 so that a first button at x = 0 passes. Each later button must lie strictly to
    // the right of the one before, which checks the order of the captions as well as their
    // presence.
    int left = -1;
    for (int i = 0; i < 3; ++i) {
      auto* button = form->findChild<QToolButton*>(names[i]);
      QCOMPARE(button->text(), captions[i]);
      QVERIFY(!button->icon().isNull());
      QCOMPARE(button->size(), QSize(145, 57));
      QVERIFY(button->x() > left);
      left = button->x();
    }
    // The search button has the focus as soon as the menu opens, before any key is pressed.
    QCOMPARE(form->focusWidget(), form->findChild<QWidget*>("searchButton"));
    auto* moreInformation = form->findChild<QToolButton*>("moreInformationButton");
    QCOMPARE(moreInformation->text(), QString("Información adicional"));
    QVERIFY(moreInformation->font().underline());
    // Green text plus underline gives the button the look of a link; the list under it stays
    // hidden until it is clicked.
    QCOMPARE(moreInformation->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
    QVERIFY(form->findChild<QListWidget*>("moreInformationList")->isHidden());
  }

  // Three clicks in a row must each leave the same three entries, with none selected. For example,
  // a button at (100, 200) with a height of 20 puts the list at (107, 220), just under the button.
  void informationListIsRebuiltUnderTheLabelOnEveryClick() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    auto* moreInformation = form->findChild<QWidget*>("moreInformationButton");
    for (int click = 0; click < 3; ++click) {
      QListWidget* list = unfold(form);
      QVERIFY(list->isVisible());
      QCOMPARE(entries(list), (QStringList{"Presentación", "Glosario", "Tipología de variables"}));
      QVERIFY(list->selectedItems().isEmpty());
      QCOMPARE(list->pos(),
               QPoint(moreInformation->x() + 7, moreInformation->y() + moreInformation->height()));
    }
    // Unfolding the list opens no document.
    QVERIFY(shell.opener.paths.empty());
  }

  // Entry 0 is not clicked here, because it opens the presentation modally and would block the
  // test. The other entries and the database button open files whose paths are joined to
  // programFolder with "/".
  void documentsOpenWithTheirFullPath() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    const std::string folder = shell.context.programFolder;
    QTest::mouseClick(form->findChild<QWidget*>("openDatabaseButton"), Qt::LeftButton);
    QListWidget* list = unfold(form);
    clickEntry(list, 1);
    clickEntry(list, 2);
    const std::vector<std::string> expected = {
        folder + "/Base_iniciativas_electorales_LVII_LX_VFE.xls",
        folder + "/Glosario de términos.pdf", folder + "/Tipología de Variables.pdf"};
    // The recorded paths keep the order of the calls: the database first, then the glossary, then
    // the typology.
    QCOMPARE(shell.opener.paths, expected);
    // After the clicks, the entry clicked last stays selected.
    QCOMPARE(list->selectedItems().front()->text(), QString("Tipología de variables"));
  }

  // The arrow keys only move through the entries; Enter or Space opens the one reached,
  // which stays selected.
  void arrowKeysMoveWithoutOpeningAndEnterOrSpaceOpens() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    const std::string folder = shell.context.programFolder;
    QListWidget* list = unfold(form);
    list->setFocus();
    // Whatever the first keys do, Home returns to row 0 and the two Downs after it end on row 2,
    // "Tipología de variables".
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down, Qt::Key_End,
                        Qt::Key_Home, Qt::Key_Down, Qt::Key_Down})
      QTest::keyClick(list, key);
    // None of the moving keys opened a file or a modal window.
    QVERIFY(shell.opener.paths.empty());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(list->currentItem()->text(), QString("Tipología de variables"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(shell.opener.paths, std::vector<std::string>{folder + "/Tipología de Variables.pdf"});
    // Up only moves to "Glosario"; the count of opened paths stays at one until Space is pressed.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(shell.opener.paths.size(), std::size_t(1));
    QTest::keyClick(list, Qt::Key_Space);
    const std::vector<std::string> expected = {folder + "/Tipología de Variables.pdf",
                                               folder + "/Glosario de términos.pdf"};
    QCOMPARE(shell.opener.paths, expected);
    // Opening from the keyboard leaves exactly one entry selected: the one that was opened.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().front()->text(), QString("Glosario"));
  }

  void missingDocumentGivesNoMessage() {
    ShellFixture shell;
    // The opener refuses the path. The menu must still record the single attempt and show neither
    // a message window nor a modal dialog.
    shell.opener.accepts = false;
    QWidget* form = menu(shell);
    QTest::mouseClick(form->findChild<QWidget*>("openDatabaseButton"), Qt::LeftButton);
    QCOMPARE(shell.opener.paths.size(), std::size_t(1));
    QCOMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
    QVERIFY(!QApplication::activeModalWidget());
  }

  void presentationIsModalAndLeavesItsEntrySelected() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    QListWidget* list = unfold(form);
    for (int opening = 0; opening < 2; ++opening) {
      QStringList seen;
      bool menuBlocked = false;
      // The timer is queued before the click. The click opens the modal window, whose nested loop
      // then runs the lambda; without the timer, clickEntry would never return.
      QTimer::singleShot(0, [&] {
        // While the presentation is open, the menu's own "&Salir" does nothing.
        // The click goes through the window system, where modality applies.
        QWidget* salir = form->findChild<QWidget*>("exitButton");
        // A window handle takes window-local coordinates, so the button's centre is mapped into
        // the form's coordinates first.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                          salir->mapTo(form, salir->rect().center()));
        // The flag is true only if the dialog is still modal and the menu is still shown, that is,
        // if the exit click had no effect.
        menuBlocked = QApplication::activeModalWidget() != nullptr && form->isVisible();
        readAndClosePresentation(&seen);
      });
      clickEntry(list, 0);  // the second time, on the entry still selected
      QVERIFY(menuBlocked);
      // The three strings are the object name, the title and the plain text, in the order
      // readAndClosePresentation appends them.
      QCOMPARE(seen.size(), 3);
      QCOMPARE(seen[0], QString("PresentationWindow"));
      QCOMPARE(seen[1], QString("Acerca de la base de datos"));
      const QString text = seen[2];
      // Each sentence is checked with contains, so the layout and line breaks between sentences do
      // not matter; fromUtf8 keeps the accents of the literals.
      for (const char* sentence :
           {"PRESENTACIÓN", kDescription,
            "Periodo comprendido por la Base de Datos: Entre el 14 de octubre de 1997 y el 30 de "
            "abril de 2011.",
            "La base contiene 789 iniciativas de reforma en materia electoral, presentadas durante "
            "el periodo,  "
            "organizadas en 2278 registros temáticos.",
            "Obtención de la Base de Datos",
            "La información para la construcción de la base de datos se tomó de las gacetas de la "
            "Cámara de "
            "Diputados y del Senado, así como del diario de debates del Senado.",
            "También se consultó el Sistema de Información Legislativa de la Secretaría de "
            "Gobernación, "
            "únicamente para obtener el estado de las iniciativas presentadas ante la Cámara de "
            "Senadores."})
        QVERIFY2(text.contains(QString::fromUtf8(sentence)), sentence);
      // Closing the presentation leaves only the menu open, with the list still unfolded.
      QCOMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
      QVERIFY(list->isVisible());
      QCOMPARE(list->selectedItems().size(), 1);
      QCOMPARE(list->selectedItems().front()->text(), QString("Presentación"));
    }
    // The presentation opens no file.
    QVERIFY(shell.opener.paths.empty());
    // With the presentation closed, the same click as above reaches the menu again.
    QWidget* salir = form->findChild<QWidget*>("exitButton");
    // The same window-system click that was blocked above now reaches "&Salir" and closes every
    // window.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                      salir->mapTo(form, salir->rect().center()));
    QVERIFY(ShellFixture::openWindows().isEmpty());
  }

  // Enter clicks the focused button; "Información adicional" and its list are reached with
  // Tab, and Enter opens the current entry, again and again.
  void theKeyboardReachesEveryEntry() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    // The window must really be active before Tab moves focus through QApplication::focusWidget.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Three Tabs go from the search button, past the other two buttons, to "Información
    // adicional".
    for (int k = 0; k < 3; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("moreInformationButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto* list = form->findChild<QListWidget*>("moreInformationList");
    QVERIFY(list->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    // NoUpdate moves the current row to "Glosario" without selecting it, so it is the key press
    // alone that opens the entry.
    list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Return);
    // Keypad Enter works like Return. The same path recorded twice shows that a repeated open is
    // not skipped.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    const std::string glossary = shell.context.programFolder + "/Glosario de términos.pdf";
    QCOMPARE(shell.opener.paths, (std::vector<std::string>{glossary, glossary}));

    // The presentation's button and the menu's own.
    QStringList closedByEnter;
    // The timer is queued before the Return that opens the modal presentation on row 0, so it
    // closes that window from inside its loop.
    QTimer::singleShot(0, [&] {
      QWidget* presentation = QApplication::activeModalWidget();
      closedByEnter << presentation->objectName();
      QTest::keyClick(presentation->findChild<QWidget*>("closeButton"), Qt::Key_Return);
    });
    list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(closedByEnter, QStringList{"PresentationWindow"});
    QCOMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
    form->findChild<QWidget*>("searchButton")->setFocus();
    // Return on the focused search button replaces the menu with the search window.
    QTest::keyClick(form->findChild<QWidget*>("searchButton"), Qt::Key_Return);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"SearchWindow"});
  }

  void presentationWindowLayout() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    QListWidget* list = unfold(form);
    QRect view, button;
    QSize size;
    QString buttonText, title;
    // The geometry is read inside the modal loop, while the window exists, and compared only after
    // clickEntry returns.
    QTimer::singleShot(0, [&] {
      QWidget* presentation = QApplication::activeModalWidget();
      size = presentation->size();
      view = presentation->findChild<QWidget*>("presentationText")->geometry();
      auto* close = presentation->findChild<QPushButton*>("closeButton");
      button = close->geometry();
      buttonText = close->text();
      title = presentation->findChild<QTextBrowser*>("presentationText")->documentTitle();
      QVERIFY(presentation->findChild<QTextBrowser*>("presentationText")->isReadOnly());
      presentation->close();  // the close box: the same as the button
    });
    clickEntry(list, 0);
    // The view spans x = 24 to 664, so its centre is x = 344. The button must share that centre
    // and start below y = 376, the view's last row.
    QCOMPARE(size, QSize(691, 450));
    QCOMPARE(view, QRect(24, 40, 641, 337));
    QCOMPARE(buttonText, QString("&Cerrar Ventana"));
    QCOMPARE(button.size(), QSize(105, 25));
    QCOMPARE(button.center().x(), view.center().x());
    QVERIFY(button.top() > view.bottom());
    QCOMPARE(title, QString("Presentación"));
    QCOMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
  }

  // Returning from the search window builds a new menu: its list is hidden and has no items until
  // it is unfolded.
  void searchAndBackGivesAFreshMenu() {
    ShellFixture shell;
    QWidget* form = menu(shell);
    unfold(form);
    QTest::mouseClick(form->findChild<QWidget*>("searchButton"), Qt::LeftButton);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"SearchWindow"});
    QWidget* search = ShellFixture::window("SearchWindow");
    QCOMPARE(search->windowTitle(), QString("Búsqueda de iniciativas"));
    QTest::mouseClick(search->findChild<QWidget*>("backButton"), Qt::LeftButton);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
    auto* list = ShellFixture::window("MainMenu")->findChild<QListWidget*>("moreInformationList");
    QVERIFY(list->isHidden());
    QCOMPARE(list->count(), 0);
  }

  // Four rows cover the exit button and the close box for both windows; an empty button name
  // selects close().
  void waysOutLeaveNoWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");  // empty: the close box
    QTest::newRow("menu exit") << "MainMenu"
                               << "exitButton";
    QTest::newRow("menu close box") << "MainMenu"
                                    << "";
    QTest::newRow("search exit") << "SearchWindow"
                                 << "exitButton";
    QTest::newRow("search close box") << "SearchWindow"
                                      << "";
  }

  void waysOutLeaveNoWindow() {
    QFETCH(QString, window);
    QFETCH(QString, button);
    ShellFixture shell;
    if (window == "MainMenu")
      shell.navigator.showMainMenu();
    else
      shell.navigator.showSearchWindow();
    QWidget* form = ShellFixture::window(window);
    if (button.isEmpty())
      form->close();
    else
      QTest::mouseClick(form->findChild<QWidget*>(button), Qt::LeftButton);
    // Each way out leaves no window open.
    QVERIFY(ShellFixture::openWindows().isEmpty());
  }
};

QTEST_MAIN(MainMenuTest)
#include "test_main_menu.moc"
