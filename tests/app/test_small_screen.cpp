// On a screen smaller than the windows' design, every window opens inside the work area and
// each of its buttons can be reached. Run at a scale of 2 on the offscreen 800 x 800 screen:
// 400 x 400, smaller than a 1024 x 600 screen at 1.5 (683 x 400).
#include <QAbstractButton>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

#include "shell_fixture.h"

namespace {

// Fails unless `window` lies inside the work area and every button it shows is on screen, or
// is brought on screen by the scroll area that holds the window's controls.
void verifyEveryButtonReachable(QWidget* window) {
  QVERIFY(window);
  const QRect area = window->screen()->availableGeometry();
  QVERIFY2(area.contains(window->frameGeometry()), qPrintable(window->objectName()));
  auto* scroller = window->findChild<QScrollArea*>("windowScroller");
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window)) continue;
    QWidget* frame = window;
    if (scroller && scroller->isAncestorOf(button)) {
      scroller->ensureWidgetVisible(button, 0, 0);
      frame = scroller->viewport();
    }
    const QRect shown(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    const QRect where(button->mapToGlobal(QPoint(0, 0)), button->size());
    QVERIFY2(shown.contains(where), qPrintable(window->objectName() + " " + button->objectName()));
    QVERIFY2(area.contains(where), qPrintable(window->objectName() + " " + button->objectName()));
  }
}

}  // namespace

class SmallScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY2(screen.width() < 504 && screen.height() < 483, "run with QT_SCALE_FACTOR=2");
  }

  void everyWindowFitsTheWorkArea() {
    ShellFixture shell;
    shell.navigator.showEntryScreen();
    verifyEveryButtonReachable(ShellFixture::window("EntryScreen"));
    ShellFixture::closeAll();

    shell.navigator.showMainMenu();
    QWidget* menu = ShellFixture::window("MainMenu");
    verifyEveryButtonReachable(menu);
    QCOMPARE(menu->focusWidget(), menu->findChild<QWidget*>("searchButton"));
    QTest::mouseClick(menu->findChild<QWidget*>("moreInformationButton"), Qt::LeftButton);
    auto* list = menu->findChild<QListWidget*>("moreInformationList");
    QTimer::singleShot(0, [] {
      QWidget* presentation = QApplication::activeModalWidget();
      verifyEveryButtonReachable(presentation);
      presentation->close();
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    ShellFixture::closeAll();

    shell.navigator.showSearchWindow();
    QWidget* search = ShellFixture::window("SearchWindow");
    verifyEveryButtonReachable(search);
    // The controls keep their tab order on the scrolled page.
    search->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(search));
    search->findChild<QWidget*>("exitButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("endDateEdit"));
  }
};

QTEST_MAIN(SmallScreenTest)
#include "test_small_screen.moc"
