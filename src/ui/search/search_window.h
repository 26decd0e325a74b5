#pragma once
// The search window: six criteria lists, two free texts and a date range with calendar
// drop-downs; "&Buscar" writes the matching records into a new workbook, opens it and tells
// under the buttons where it lies, with a button that opens the results folder. A line over
// the buttons tells, while the criteria change, how many initiatives they match. The lists and
// the count are read off the user-interface thread, so that the window never stalls.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "export/export.h"
#include "store/choice_lists.h"
#include "ui/common/app_context.h"
#include "ui/common/background_job.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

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

  // The list procedures: they fill this window's controls. The filling ones start reading the
  // database and return at once; the lists wait disabled, showing their sentinel, until the
  // entries arrive, and "&Buscar" waits with them.
  void loadSearchLists();
  void clearSearchCriteria();
  void fillCriteriaLists();
  void fillSpecificTopics(const QString& generalTopic);
  // Some list is still being read.
  bool listsLoading() const { return criteriaListsJob_.running() || specificTopicsJob_.running(); }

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
  void showCriteriaLists(const store::CriteriaLists& lists);
  void showSpecificTopics(const std::vector<std::string>& entries);
  void showLoadingState();
  void cancelDatabaseWork();
  void countMatches();
  void showCount(const QString& text, const QString& detail = {});

  AppContext context_;
  Exporter exporter_;
  bool searching_ = false;
  BackgroundJob criteriaListsJob_{this};
  BackgroundJob specificTopicsJob_{this};
  BackgroundJob countJob_{this};
  QTimer* countDelay;           // a count starts once the criteria have stopped changing
  QTimer* loadingNoteDelay;     // a slow loading is told after a while
  QPointer<QWidget> focusBeforeLoading_;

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
  QLabel* matchCountNote;
};

}  // namespace ui
