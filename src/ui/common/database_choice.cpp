/*
 * Keeps the chosen database and a most-recent-first list of paths in the user's settings. The
 * readers drop entries that are no longer files. rememberDatabase moves a path to the front, drops
 * its earlier copy and trims the list to kRecentDatabases.
 */
#include "ui/common/database_choice.h"

#include <QFileInfo>
#include <QStringList>

#include "ui/common/user_settings.h"

namespace ui {

namespace {

constexpr const char* kChosenSetting = "base/elegida";
constexpr const char* kRecentSetting = "base/recientes";

bool isFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

}  // namespace

std::string chosenDatabase() {
  const QString chosen = userSettings().value(kChosenSetting).toString();
  return isFile(chosen) ? chosen.toStdString() : std::string();
}

std::vector<std::string> recentDatabases() {
  std::vector<std::string> recent;
  for (const QString& path : userSettings().value(kRecentSetting).toStringList())
    if (isFile(path) && recent.size() < kRecentDatabases) recent.push_back(path.toStdString());
  return recent;
}

void rememberDatabase(const std::string& path) {
  QSettings settings = userSettings();
  if (path.empty()) {
    settings.remove(kChosenSetting);
    return;
  }
  const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  settings.setValue(kChosenSetting, absolute);
  QStringList recent = settings.value(kRecentSetting).toStringList();
  // Removing the path before prepending keeps each path once. For example, choosing B with the
  // list [A, B, C] gives [B, A, C].
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > static_cast<qsizetype>(kRecentDatabases)) recent.removeLast();
  settings.setValue(kRecentSetting, recent);
}

}  // namespace ui
