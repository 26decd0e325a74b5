#pragma once
// The main menu: a description of the database, the way to the search window, the spreadsheet
// edition of the database, the way out, and a list of accompanying documents that unfolds
// under "Información adicional".
#include <QWidget>

#include "ui/common/app_context.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace app {

inline constexpr const char* kSpreadsheetDocument = "/Base_iniciativas_electorales_LVII_LX_VFE.xls";
inline constexpr const char* kGlossaryDocument = "/Glosario de términos.pdf";
inline constexpr const char* kTypologyDocument = "/Tipología de Variables.pdf";

class Form3 : public QWidget {
  Q_OBJECT
 public:
  explicit Form3(const ui::AppContext& context, QWidget* parent = nullptr);

 private:
  void Form_Load();
  void Command2_Click();
  void Command1_Click();
  void Command3_Click();
  void Label2_Click();
  void List1_Click();
  void openDocument(const char* name);

  const ui::AppContext& context_;
  QLabel* Label1;
  QToolButton* Command2;
  QToolButton* Command1;
  QToolButton* Command3;
  QLabel* Label2;
  QListWidget* List1;
};

}  // namespace app
