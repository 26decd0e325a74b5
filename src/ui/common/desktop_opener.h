#pragma once
#include "platform/document_opener.h"

namespace ui {

// Opens files with the desktop's default application (xdg-open underneath). The whole path
// travels as one argument, blanks and accents included.
class DesktopOpener : public platform::DocumentOpener {
 public:
  bool open(const std::string& path) override;
};

}  // namespace ui
