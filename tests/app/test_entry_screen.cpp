// The entry screen: what it shows at start and each of its ways out.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "shell_fixture.h"

// Each test builds its own ShellFixture, whose destructor closes every window that is still open,
// so no test sees another test's windows.
class EntryScreenTest : public QObject {
  Q_OBJECT

 private:
  // Finds the screen by object name among the visible top-level windows; the result is null if the
  // screen is not shown.
  QWidget* start(ShellFixture& shell) {
    shell.navigator.showEntryScreen();
    return ShellFixture::window("EntryScreen");
  }

 private slots:
  void showsTitleLogoAndButtonsAtStart() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QVERIFY(splash);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"EntryScreen"});
    QCOMPARE(splash->size(), QSize(504, 283));
    // Equal minimum and maximum sizes mean the user cannot resize the screen.
    QCOMPARE(splash->minimumSize(), splash->maximumSize());
    QVERIFY(splash->windowTitle().isEmpty());
    const Qt::WindowFlags flags = splash->windowFlags();
    // CustomizeWindowHint without the title, menu, min/max or close hints leaves a frame with no
    // title bar buttons.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)));

    QCOMPARE(splash->findChild<QLabel*>("titleLabel")->text(),
             QString("Iniciativas de reforma electoral federal"));
    QCOMPARE(splash->findChild<QLabel*>("subtitleLabel")->text(),
             QString("      (legislaturas LVII, LVIII, LIX, LX y LXI)"));
    auto* logo = splash->findChild<QLabel*>("logo");
    QCOMPARE(logo->pixmap().size(), QSize(150, 59));
    QCOMPARE(logo->size(), QSize(154, 63));
    auto* frame = splash->findChild<QFrame*>("frame");
    QCOMPARE(frame->geometry(), QRect(8, 8, 489, 273));
    QCOMPARE(logo->parentWidget(), frame);

    auto* entrar = splash->findChild<QPushButton*>("enterButton");
    auto* salir = splash->findChild<QPushButton*>("exitButton");
    QCOMPARE(entrar->text(), QString("&Entrar"));
    QCOMPARE(salir->text(), QString("&Salir"));
    // Focus starts on Entrar, and Tab moves from there to Salir.
    QCOMPARE(splash->focusWidget(), entrar);
    QCOMPARE(entrar->nextInFocusChain(), salir);
    QVERIFY(entrar->x() < salir->x());
    // Neither button is the default, so Return clicks whichever one has focus, as
    // enterClicksTheFocusedButton checks.
    QVERIFY(!entrar->isDefault() && !salir->isDefault());
  }

  void characterKeyLeadsToSearchWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("toFocusedButton");
    QTest::newRow("letter on the focused button") << int(Qt::Key_A) << "a" << true;
    QTest::newRow("digit on the focused button") << int(Qt::Key_7) << "7" << true;
    // Even Escape and space, which carry text, lead on rather than closing the screen or pressing
    // the button.
    QTest::newRow("Escape on the focused button") << int(Qt::Key_Escape) << "\x1b" << true;
    QTest::newRow("space on the focused button") << int(Qt::Key_Space) << " " << true;
    // Sent to the window itself rather than to a button.
    QTest::newRow("letter on the window") << int(Qt::Key_Q) << "q" << false;
  }

  void characterKeyLeadsToSearchWindow() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, toFocusedButton);
    ShellFixture shell;
    QWidget* splash = start(shell);
    QWidget* target = toFocusedButton ? splash->findChild<QWidget*>("enterButton") : splash;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"SearchWindow"});
    // Leaving the screen opens no document.
    QVERIFY(shell.opener.paths.empty());
  }

  void enterClicksTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("windowsAfter");
    QTest::newRow("Entrar") << "enterButton" << QStringList{"MainMenu"};
    // Return on Salir leaves no window open.
    QTest::newRow("Salir") << "exitButton" << QStringList{};
  }
  void enterClicksTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(QStringList, windowsAfter);
    ShellFixture shell;
    QWidget* focused = start(shell)->findChild<QWidget*>(button);
    focused->setFocus();
    QTest::keyClick(focused, Qt::Key_Return);
    QCOMPARE(ShellFixture::openWindows(), windowsAfter);
  }

  void tabOnlyMovesTheFocus() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    // Tab is the key that does not lead on; the screen stays.
    QTest::keyClick(splash->findChild<QWidget*>("enterButton"), Qt::Key_Tab);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"EntryScreen"});
  }

  void clickOnBareFrameLeadsToSearchWindow() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    // The point is in the frame's own coordinates, where the frame has no child widget.
    QTest::mouseClick(splash->findChild<QWidget*>("frame"), Qt::LeftButton, {}, QPoint(20, 240));
    QCOMPARE(ShellFixture::openWindows(), QStringList{"SearchWindow"});
  }

  void clickOnLogoLabelsOrMarginDoesNothing_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("logo") << "logo";
    QTest::newRow("title") << "titleLabel";
    QTest::newRow("subtitle") << "subtitleLabel";
    QTest::newRow("margin") << "EntryScreen";
  }

  void clickOnLogoLabelsOrMarginDoesNothing() {
    QFETCH(QString, control);
    ShellFixture shell;
    QWidget* splash = start(shell);
    QWidget* target = control == "EntryScreen" ? splash : splash->findChild<QWidget*>(control);
    QVERIFY(target);
    // The frame starts at (8, 8), so the window's point (3, 3) lies in the margin outside it.
    const QPoint where = control == "EntryScreen" ? QPoint(3, 3) : target->rect().center();
    QTest::mouseClick(target, Qt::LeftButton, {}, where);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"EntryScreen"});
  }

  void enterButtonLeadsToMainMenu() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::mouseClick(splash->findChild<QWidget*>("enterButton"), Qt::LeftButton);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
  }

  void accessKeyEnterLeadsToMainMenu() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    splash->activateWindow();
    // Alt+E is sent through the window system, which delivers it only to the active window.
    QVERIFY(QTest::qWaitForWindowActive(splash));
    // Through the window system, as a user's key; the button then clicks after a short flash.
    QTest::keyClick(splash->windowHandle(), Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
  }

  void exitButtonLeavesNoWindow() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::mouseClick(splash->findChild<QWidget*>("exitButton"), Qt::LeftButton);
    QVERIFY(ShellFixture::openWindows().isEmpty());
  }

  void neverShownAgain() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::mouseClick(splash->findChild<QWidget*>("enterButton"), Qt::LeftButton);
    // Lets the entry screen's deferred deletion happen before it is unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell.navigator.unloadEntryScreen();
    // A second unload, after the screen is already gone, must change nothing either.
    shell.navigator.unloadEntryScreen();
    QCOMPARE(ShellFixture::openWindows(), QStringList{"MainMenu"});
  }
};

QTEST_MAIN(EntryScreenTest)
#include "test_entry_screen.moc"
