#pragma once
// The search window: six criteria lists, two free texts and a date range with calendar
// drop-downs; "&Buscar" writes the matching records into a new workbook and opens it.
#include <QWidget>
#include <functional>
#include <string>

#include "export/export.h"
#include "ui/common/app_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
struct SearchCriteria;
}

namespace ui {

class Form1 : public QWidget {
  Q_OBJECT
 public:
  // Runs one accepted search query; reports progress of long exports.
  using Exporter =
      std::function<exporting::ExportResult(const std::string& sql, exporting::ExportProgress*)>;

  explicit Form1(const ui::AppContext& context, QWidget* parent = nullptr);

  // Replaces the export of "&Buscar" (the workbook in the results folder by default).
  void setExporter(Exporter exporter) { exporter_ = std::move(exporter); }

  // The list procedures: they fill this window's controls.
  void loadSearchLists();
  void clearSearchCriteria();
  void fillCriteriaLists();
  void fillSpecificTopics(const QString& generalTopic);

  // The criteria as the controls hold them.
  store::SearchCriteria criteria() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void createControls();
  void setTabOrder();
  void Form_Load();
  void temaGralCbo_Click();
  void Buscar_Click();
  void Command1_Click();
  void Command3_Click();
  void limpiarCmd_Click();
  void Command2_Click();
  void SalirCmd_Click();
  void runSearch();
  void selectGeneralTopic(int index);
  exporting::ExportResult exportToNewWorkbook(const std::string& sql,
                                              exporting::ExportProgress* progress) const;
  void openWorkbook(const std::string& path);

  AppContext context_;
  Exporter exporter_;
  bool centred_ = false;

  QLabel* Label8;
  QComboBox* legislaturaCbo;
  QComboBox* temaGralCbo;
  QComboBox* temaEspecificoCbo;
  QComboBox* instanciaCbo;
  QComboBox* partidoCbo;
  QComboBox* legislacionCbo;
  QLineEdit* palabraTxt;
  QLineEdit* legisladorTxt;
  QLineEdit* Text1;
  QPushButton* Command1;
  QPushButton* Buscar;
  QPushButton* limpiarCmd;
  QPushButton* Command2;
  QPushButton* SalirCmd;
  QLabel* Label10;
  QLabel* Label12;
  QLineEdit* Text2;
  QPushButton* Command3;
};

}  // namespace ui
