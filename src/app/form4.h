#pragma once
// The presentation of the database: a fixed one-page text carried in the program's resources,
// shown read-only, with a button that closes the window.
#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace app {

class Form4 : public QDialog {
  Q_OBJECT
 public:
  explicit Form4(QWidget* parent = nullptr);

 private:
  void Command1_Click();

  QTextBrowser* OLE1;
  QPushButton* Command1;
};

}  // namespace app
