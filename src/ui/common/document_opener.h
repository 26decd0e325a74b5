#pragma once
// Opens a file with the desktop's default application for its kind. The window supplies the
// real service; tests supply a recording one, so that no test ever starts an application.
#include <string>

namespace ui {

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // True when the desktop accepted the request.
  virtual bool open(const std::string& path) = 0;
};

}  // namespace ui
