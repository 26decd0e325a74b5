#pragma once
// A program context for the shell's windows: the real navigator between windows, and a
// document opener that records the paths it is given instead of starting a viewer.
#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "app/app_navigator.h"
#include "ui/common/app_context.h"
#include "ui/messages/message_sink.h"

// Messages are recorded, never shown as blocking boxes.
class RecordingSink : public ui::MessageSink {
 public:
  void showMessage(QWidget*, ui::MessageIcon, const QString& text) override { texts << text; }
  QStringList texts;
};

class RecordingOpener : public platform::DocumentOpener {
 public:
  bool open(const std::string& path) override {
    paths.push_back(path);
    return answer;
  }
  std::vector<std::string> paths;
  bool answer = true;
};

struct ShellFixture {
  RecordingSink messages;
  ui::ScopedMessageSink messageScope{messages};
  RecordingOpener opener;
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

  template <typename T = QWidget> static T* window(const QString& name) {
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
