#include "ui/common/desktop_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace ui {

bool DesktopOpener::open(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace ui
