// The entry screen: what it shows at start and each of its ways out.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "shell_fixture.h"

class EntryScreenTest : public QObject {
  Q_OBJECT

 private:
  QWidget* start(ShellFixture& shell) {
    shell.navigator.showEntryScreen();
    return ShellFixture::window("frmSplash");
  }

 private slots:
  void showsTitleLogoAndButtonsAtStart() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QVERIFY(splash);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"frmSplash"});
    QCOMPARE(splash->size(), QSize(504, 283));
    QCOMPARE(splash->minimumSize(), splash->maximumSize());
    QVERIFY(splash->windowTitle().isEmpty());
    const Qt::WindowFlags flags = splash->windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                       Qt::WindowCloseButtonHint)));

    QCOMPARE(splash->findChild<QLabel*>("Label1")->text(), QString("Iniciativas de reforma electoral federal"));
    QCOMPARE(splash->findChild<QLabel*>("Label2")->text(),
             QString("      (legislaturas LVII, LVIII, LIX, LX y LXI)"));
    auto* logo = splash->findChild<QLabel*>("imgLogo");
    QCOMPARE(logo->pixmap().size(), QSize(150, 59));
    QCOMPARE(logo->size(), QSize(154, 63));
    auto* frame = splash->findChild<QFrame*>("Frame1");
    QCOMPARE(frame->geometry(), QRect(8, 8, 489, 273));
    QCOMPARE(logo->parentWidget(), frame);

    auto* entrar = splash->findChild<QPushButton*>("EntrarCmd");
    auto* salir = splash->findChild<QPushButton*>("Command1");
    QCOMPARE(entrar->text(), QString("&Entrar"));
    QCOMPARE(salir->text(), QString("&Salir"));
    QCOMPARE(splash->focusWidget(), entrar);
    QCOMPARE(entrar->nextInFocusChain(), salir);
    QVERIFY(entrar->x() < salir->x());
    QVERIFY(!entrar->isDefault() && !salir->isDefault());
  }

  void characterKeyLeadsToSearchWindow_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("toFocusedButton");
    QTest::newRow("letter on the focused button") << int(Qt::Key_A) << "a" << true;
    QTest::newRow("digit on the focused button") << int(Qt::Key_7) << "7" << true;
    QTest::newRow("Escape on the focused button") << int(Qt::Key_Escape) << "\x1b" << true;
    QTest::newRow("space on the focused button") << int(Qt::Key_Space) << " " << true;
    QTest::newRow("letter on the window") << int(Qt::Key_Q) << "q" << false;
  }

  void characterKeyLeadsToSearchWindow() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, toFocusedButton);
    ShellFixture shell;
    QWidget* splash = start(shell);
    QWidget* target = toFocusedButton ? splash->findChild<QWidget*>("EntrarCmd") : splash;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"Form1"});
    QVERIFY(shell.opener.paths.empty());
  }

  void tabOnlyMovesTheFocus() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::keyClick(splash->findChild<QWidget*>("EntrarCmd"), Qt::Key_Tab);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"frmSplash"});
  }

  void clickOnBareFrameLeadsToSearchWindow() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::mouseClick(splash->findChild<QWidget*>("Frame1"), Qt::LeftButton, {}, QPoint(20, 240));
    QCOMPARE(ShellFixture::openWindows(), QStringList{"Form1"});
  }

  void clickOnLogoLabelsOrMarginDoesNothing_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("logo") << "imgLogo";
    QTest::newRow("title") << "Label1";
    QTest::newRow("subtitle") << "Label2";
    QTest::newRow("margin") << "frmSplash";
  }

  void clickOnLogoLabelsOrMarginDoesNothing() {
    QFETCH(QString, control);
    ShellFixture shell;
    QWidget* splash = start(shell);
    QWidget* target = control == "frmSplash" ? splash : splash->findChild<QWidget*>(control);
    QVERIFY(target);
    const QPoint where = control == "frmSplash" ? QPoint(3, 3) : target->rect().center();
    QTest::mouseClick(target, Qt::LeftButton, {}, where);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"frmSplash"});
  }

  void entrarLeadsToMainMenu() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::mouseClick(splash->findChild<QWidget*>("EntrarCmd"), Qt::LeftButton);
    QCOMPARE(ShellFixture::openWindows(), QStringList{"Form3"});
  }

  void accessKeyEntrarLeadsToMainMenu() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    splash->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(splash));
    // Through the window system, as a user's key; the button then clicks after a short flash.
    QTest::keyClick(splash->windowHandle(), Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(ShellFixture::openWindows(), QStringList{"Form3"});
  }

  void salirLeavesNoWindow() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::mouseClick(splash->findChild<QWidget*>("Command1"), Qt::LeftButton);
    QVERIFY(ShellFixture::openWindows().isEmpty());
  }

  void neverShownAgain() {
    ShellFixture shell;
    QWidget* splash = start(shell);
    QTest::mouseClick(splash->findChild<QWidget*>("EntrarCmd"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell.navigator.unloadEntryScreen();
    shell.navigator.unloadEntryScreen();
    QCOMPARE(ShellFixture::openWindows(), QStringList{"Form3"});
  }
};

QTEST_MAIN(EntryScreenTest)
#include "test_entry_screen.moc"
