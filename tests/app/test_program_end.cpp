// The program ends when, after an event has been handled, no window is open, and only then:
// each way between windows runs inside the application's event loop, and the test sees
// whether that loop quit by itself.
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>

#include "app/termination_signals.h"
#include "shell_fixture.h"

namespace {

constexpr int kStillRunning = 77;

void click(const char* window, const char* control) {
  QWidget* form = ShellFixture::window(window);
  QVERIFY2(form, window);
  QWidget* target = form->findChild<QWidget*>(control);
  QVERIFY2(target, control);
  QTest::mouseClick(target, Qt::LeftButton);
}

// Runs `step` as an event of the application's own loop; the loop then either quits by
// itself (the program ended) or is stopped from outside a moment later.
struct LoopOutcome {
  bool ended;
  int lastWindowClosed;
};

LoopOutcome runInEventLoop(const std::function<void()>& step) {
  int closedSignals = 0;
  QMetaObject::Connection watch =
      QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++closedSignals; });
  QTimer::singleShot(0, step);
  QTimer stop;
  stop.setSingleShot(true);
  QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
  stop.start(500);
  const int code = QCoreApplication::exec();
  QObject::disconnect(watch);
  return {code != kStillRunning, closedSignals};
}

}  // namespace

class ProgramEndTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { ShellFixture::closeAll(); }

  void leavingWindowEndsOrContinuesTheProgram_data() {
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QStringList>("windowsAfter");
    QTest::newRow("entry: enter button (menu shown, then entry closed)")
        << 0 << false << QStringList{"MainMenu"};
    QTest::newRow("entry: key (entry closed, then search shown)")
        << 1 << false << QStringList{"SearchWindow"};
    QTest::newRow("entry: frame click") << 2 << false << QStringList{"SearchWindow"};
    QTest::newRow("entry: exit button") << 3 << true << QStringList{};
    QTest::newRow("menu: search") << 4 << false << QStringList{"SearchWindow"};
    QTest::newRow("menu: exit") << 5 << true << QStringList{};
    QTest::newRow("menu: close box") << 6 << true << QStringList{};
    QTest::newRow("search: back") << 7 << false << QStringList{"MainMenu"};
    QTest::newRow("search: exit") << 8 << true << QStringList{};
    QTest::newRow("search: close box") << 9 << true << QStringList{};
    QTest::newRow("presentation closed") << 10 << false << QStringList{"MainMenu"};
  }

  void leavingWindowEndsOrContinuesTheProgram() {
    QFETCH(int, path);
    QFETCH(bool, ends);
    QFETCH(QStringList, windowsAfter);
    ShellFixture shell;
    // Where the step starts from, reached outside the event loop.
    if (path <= 3)
      shell.navigator.showEntryScreen();
    else if (path <= 6 || path == 10)
      shell.navigator.showMainMenu();
    else
      shell.navigator.showSearchWindow();
    if (path == 10)
      QTest::mouseClick(
          ShellFixture::window("MainMenu")->findChild<QWidget*>("moreInformationButton"),
          Qt::LeftButton);

    const LoopOutcome outcome = runInEventLoop([path] {
      switch (path) {
        case 0:
          click("EntryScreen", "enterButton");
          break;
        case 1:
          QTest::keyClick(ShellFixture::window("EntryScreen"), Qt::Key_X);
          break;
        case 2:
          QTest::mouseClick(ShellFixture::window("EntryScreen")->findChild<QWidget*>("frame"),
                            Qt::LeftButton, {}, QPoint(20, 240));
          break;
        case 3:
          click("EntryScreen", "exitButton");
          break;
        case 4:
          click("MainMenu", "searchButton");
          break;
        case 5:
          click("MainMenu", "exitButton");
          break;
        case 6:
          ShellFixture::window("MainMenu")->close();
          break;
        case 7:
          click("SearchWindow", "backButton");
          break;
        case 8:
          click("SearchWindow", "exitButton");
          break;
        case 9:
          ShellFixture::window("SearchWindow")->close();
          break;
        case 10: {
          QTimer::singleShot(0, [] {
            QWidget* presentation = QApplication::activeModalWidget();
            if (presentation)
              QTest::mouseClick(presentation->findChild<QWidget*>("closeButton"), Qt::LeftButton);
          });
          auto* list =
              ShellFixture::window("MainMenu")->findChild<QListWidget*>("moreInformationList");
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                            list->visualItemRect(list->item(0)).center());
          break;
        }
      }
    });
    QCOMPARE(outcome.ended, ends);
    // Qt reports the last window closed even when the same handler shows another one
    // afterwards; what matters is that the loop does not quit then.
    if (ends) QCOMPARE(outcome.lastWindowClosed, 1);
    QCOMPARE(ShellFixture::openWindows(), windowsAfter);
  }

  // A termination signal closes every window, as the user would (closing the search window
  // cancels its work), and ends the program with the shell's code for that signal.
  void terminationSignalsCloseEveryWindowAndEndTheProgram() {
    const app::TerminationSignals termination;
    for (const int signal : {SIGTERM, SIGHUP}) {
      ShellFixture shell;
      shell.navigator.showSearchWindow();
      QTimer::singleShot(0, [signal] { std::raise(signal); });
      QTimer::singleShot(2000, [] { QCoreApplication::exit(kStillRunning); });
      QCOMPARE(QCoreApplication::exec(), 128 + signal);
      QCOMPARE(ShellFixture::openWindows(), QStringList{});
    }
  }
};

QTEST_MAIN(ProgramEndTest)
#include "test_program_end.moc"
