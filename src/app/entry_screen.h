#pragma once
// The entry screen: the program's start-up window. "&Entrar" leads to the main menu, any
// character key or a click on the frame's bare area leads straight to the search window,
// "&Salir" leaves. Every way out closes it for good.
#include <QWidget>

#include "ui/common/app_context.h"

namespace app {

class EntryScreen : public QWidget {
  Q_OBJECT
 public:
  explicit EntryScreen(const ui::AppContext& context, QWidget* parent = nullptr);

 protected:
  // Key preview: the window sees every character key before the control with the focus.
  bool eventFilter(QObject* object, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void openMainMenu();
  void openSearchWindow();

  const ui::AppContext& context_;
};

}  // namespace app
