/*
 * Starts the launcher parented to the application, and deletes it once it finishes or fails to
 * start. Meanwhile a local event loop waits at most kLauncherAnswerMs. A normal exit with code 0,
 * or a launcher still running at the timeout, counts as opened. A failure to start or any other
 * exit counts as not opened.
 */
#include "ui/common/desktop_opener.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace ui {
namespace {

// How long the launcher has to say that it could not open the file. The window stays live
// meanwhile.
constexpr int kLauncherAnswerMs = 5000;

}  // namespace

DesktopOpener::DesktopOpener(QString launcher) : launcher_(std::move(launcher)) {}

bool DesktopOpener::open(const std::string& path) {
  auto* launcher = new QProcess(QCoreApplication::instance());
  launcher->setProgram(launcher_);
  launcher->setArguments({QString::fromStdString(path)});
  launcher->setStandardOutputFile(QProcess::nullDevice());
  launcher->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(launcher, &QProcess::finished, launcher, &QObject::deleteLater);
  QObject::connect(launcher, &QProcess::errorOccurred, launcher,
                   [launcher](QProcess::ProcessError error) {
                     if (error == QProcess::FailedToStart) launcher->deleteLater();
                   });

  QEventLoop answer;
  // opened starts true, so that a timeout leaves it set.
  bool finished = false, opened = true;
  QObject::connect(launcher, &QProcess::finished, &answer,
                   [&](int code, QProcess::ExitStatus status) {
                     finished = true;
                     opened = status == QProcess::NormalExit && code == 0;
                     answer.quit();
                   });
  QObject::connect(launcher, &QProcess::errorOccurred, &answer, [&](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    finished = true;
    opened = false;
    answer.quit();
  });
  QTimer::singleShot(kLauncherAnswerMs, &answer, &QEventLoop::quit);
  launcher->start();
  // finished is checked so that a failure already reported during start() does not leave the loop
  // waiting for a quit that has already happened.
  if (!finished) answer.exec();
  return opened;
}

}  // namespace ui
