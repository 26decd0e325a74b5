#pragma once
// The entry screen: the program's start-up window. "&Entrar" leads to the main menu, any
// character key or a click on the frame's bare area leads straight to the search window,
// "&Salir" leaves. Every way out closes it for good.
#include <QWidget>

#include "ui/common/app_context.h"

class QFrame;
class QLabel;
class QPushButton;

namespace app {

class FrmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit FrmSplash(const ui::AppContext& context, QWidget* parent = nullptr);

 protected:
  // Key preview: the window sees every character key before the control with the focus.
  bool eventFilter(QObject* object, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  void EntrarCmd_Click();
  void Command1_Click();
  void Form_KeyPress();
  void Frame1_Click();

  const ui::AppContext& context_;
  QFrame* Frame1;
  QLabel* imgLogo;
  QLabel* Label1;
  QLabel* Label2;
  QPushButton* EntrarCmd;
  QPushButton* Command1;
};

}  // namespace app
