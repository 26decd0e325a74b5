#pragma once
// The search window: six criteria lists, two free texts and a date range with calendar
// drop-downs; "&Buscar" writes the matching records into a new workbook, opens it and tells
// under the buttons where it lies, with a button that opens the results folder.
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

class SearchWindow : public QWidget {
  Q_OBJECT
 public:
  // Runs one accepted search query; reports progress of long exports.
  using Exporter =
      std::function<exporting::ExportResult(const std::string& sql, exporting::ExportProgress*)>;

  explicit SearchWindow(const ui::AppContext& context, QWidget* parent = nullptr);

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

 private:
  void createControls();
  void setTabOrder();
  void setCaptions();
  void onGeneralTopicChosen();
  void search();
  void chooseStartDate();
  void chooseEndDate();
  void resetCriteria();
  void goBack();
  void exitProgram();
  void selectGeneralTopic(int index);
  void openWorkbook(const std::string& path);
  std::string resultsFolder() const;
  // Shows `sentence` with `path` in place of %1 on the line under the buttons.
  void tellWhereResultsGo(const QString& sentence, const std::string& path);
  void openResultsFolder();

  AppContext context_;
  Exporter exporter_;
  bool searching_ = false;

  QComboBox* legislaturaCbo;
  QComboBox* temaGralCbo;
  QComboBox* temaEspecificoCbo;
  QComboBox* instanciaCbo;
  QComboBox* partidoCbo;
  QComboBox* legislacionCbo;
  QLineEdit* palabraTxt;
  QLineEdit* legisladorTxt;
  QLineEdit* startDateEdit;
  QPushButton* startDateCalendarButton;
  QPushButton* searchButton;
  QPushButton* clearButton;
  QPushButton* backButton;
  QPushButton* exitButton;
  QLabel* titleLabel;
  QLabel* subtitleLabel;
  QLineEdit* endDateEdit;
  QPushButton* endDateCalendarButton;
  QLabel* resultsNote;
  QPushButton* openResultsFolderButton;
};

}  // namespace ui
