#pragma once
#include <QString>

#include "ui/common/document_opener.h"

namespace ui {

// Opens files with the desktop's default application through a launcher (xdg-open) that
// takes the whole path as one argument, blanks and accents included, and tells by its exit
// status whether it found an application and started it. A launcher still running after a
// moment has become the application itself (some desktops run it in the foreground): that
// counts as opened, and it is left running.
class DesktopOpener : public ui::DocumentOpener {
 public:
  explicit DesktopOpener(QString launcher = QStringLiteral("xdg-open"));
  bool open(const std::string& path) override;

 private:
  QString launcher_;
};

}  // namespace ui
