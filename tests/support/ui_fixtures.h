#pragma once
// Stand-ins that the window tests share: a message sink that records instead of blocking, a
// document opener that records instead of starting an application, and a navigator that
// records the windows asked for; and a wait for the search window's lists.
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "ui/common/app_context.h"
#include "ui/common/document_opener.h"
#include "ui/messages/message_sink.h"
#include "ui/search/search_window.h"

namespace ui_testing {

struct RecordedMessage {
  ui::MessageIcon icon;
  QString text;
};

class RecordingSink : public ui::MessageSink {
 public:
  void showMessage(QWidget*, ui::MessageIcon icon, const QString& text) override {
    messages.push_back({icon, text});
  }
  std::vector<RecordedMessage> messages;
};

class RecordingOpener : public ui::DocumentOpener {
 public:
  bool open(const std::string& path) override {
    paths.push_back(path);
    return accepts;
  }
  std::vector<std::string> paths;
  bool accepts = true;
};

// The user's settings (the broad search box, the database chosen) in a folder of this test
// process's own: tests running side by side never read each other's choices, nor the user's.
inline void useOwnSettings() {
  static QTemporaryDir folder;
  QStandardPaths::setTestModeEnabled(true);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
}

class RecordingNavigator : public ui::Navigator {
 public:
  void showMainMenu() override { calls << "showMainMenu"; }
  void showSearchWindow() override { calls << "showSearchWindow"; }
  void unloadEntryScreen() override { calls << "unloadEntryScreen"; }
  void useDatabase(const std::string& path) override {
    calls << "useDatabase " + QString::fromStdString(path);
  }
  QStringList calls;
};

// The search window reads its lists off the user-interface thread: true once they are there.
[[nodiscard]] inline bool listsLoaded(const ui::SearchWindow* window) {
  return QTest::qWaitFor([window] { return !window->listsLoading(); });
}

}  // namespace ui_testing
