#pragma once
// A program context for the shell's windows: the real navigator between windows, and a
// document opener that records the paths it is given instead of starting a viewer.
#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "app/app_navigator.h"
#include "support/ui_fixtures.h"
#include "ui/common/app_context.h"

struct ShellFixture {
  ui_testing::RecordingSink messages;  // never shown as blocking boxes
  ui::ScopedMessageSink messageScope{messages};
  ui_testing::RecordingOpener opener;
  ui::AppContext context;
  app::AppNavigator navigator{context};

  ShellFixture() {
    context.programFolder = "/tmp/carpeta con espacios/programa";
    context.databaseOverride = PROPUESTARIO_SAMPLE_DB;
    context.resultsFolder = "/tmp/resultados";
    context.opener = &opener;
    context.navigator = &navigator;
  }
  ~ShellFixture() { closeAll(); }

  // The object names of the top-level windows that are open, in no particular order.
  static QStringList openWindows() {
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible()) names << widget->objectName();
    names.sort();
    return names;
  }

  template <typename T = QWidget>
  static T* window(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->objectName() == name) return qobject_cast<T*>(widget);
    return nullptr;
  }

  static void closeAll() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible()) widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};
