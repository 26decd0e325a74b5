#pragma once
// The presentation of the database: a fixed one-page text carried in the program's resources,
// shown read-only, with a button that closes the window.
#include <QDialog>

namespace app {

class PresentationWindow : public QDialog {
  Q_OBJECT
 public:
  explicit PresentationWindow(QWidget* parent = nullptr);
};

}  // namespace app
