#pragma once
// Placeholder of the search window: only its way in and its ways out (back to the main menu,
// leave the program). The real window replaces this file at integration.
#include <QWidget>

#include "ui/common/app_context.h"

class QPushButton;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  explicit Form1(const ui::AppContext& context, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Command2_Click();
  void SalirCmd_Click();

  const ui::AppContext& context_;
};
