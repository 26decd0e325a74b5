#pragma once
// The main menu: a description of the database, the way to the search window, the spreadsheet
// edition of the database, the way out, and a list of accompanying documents that unfolds
// under "Información adicional".
#include <QWidget>

#include "ui/common/app_context.h"

class QToolButton;
class QListWidget;

namespace app {

inline constexpr const char* kSpreadsheetDocument = "/Base_iniciativas_electorales_LVII_LX_VFE.xls";
inline constexpr const char* kGlossaryDocument = "/Glosario de términos.pdf";
inline constexpr const char* kTypologyDocument = "/Tipología de Variables.pdf";

class MainMenu : public QWidget {
  Q_OBJECT
 public:
  explicit MainMenu(const ui::AppContext& context, QWidget* parent = nullptr);

 protected:
  // Enter and Space open the current entry of the information list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openSearchWindow();
  void exitProgram();
  void unfoldMoreInformation();
  void openInformation(const QString& entry);
  void openDocument(const char* name);

  const ui::AppContext& context_;
  QToolButton* moreInformationButton;
  QListWidget* moreInformationList;
};

}  // namespace app
