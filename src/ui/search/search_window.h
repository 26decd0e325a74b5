#pragma once
// The search window: six criteria lists, two free texts and a date range with calendar
// drop-downs; "&Buscar" writes the matching records into a new workbook, opens it and tells
// under the buttons where it lies, with a button that opens the results folder. A line over
// the buttons tells, while the criteria change, how many initiatives they match; one under the
// keyword box, which criteria the broad search read out of the keyword. The lists, the words
// that name criteria and the count are read off the user-interface thread, and so is the
// search, so that the window never stalls.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "export/search_run.h"
#include "store/choice_lists.h"
#include "store/question.h"
#include "ui/common/app_context.h"
#include "ui/common/background_job.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace store {
struct SearchCriteria;
}

namespace ui {

class ExportProgressDialog;
class LinkLine;

class SearchWindow : public QWidget {
  Q_OBJECT
 public:
  using Exporter = exporting::Exporter;

  explicit SearchWindow(const ui::AppContext& context, QWidget* parent = nullptr);
  ~SearchWindow() override;

  // Replaces the export of "&Buscar" (the workbook in the results folder by default). It runs
  // on a worker thread, so it must touch nothing of the window.
  void setExporter(Exporter exporter) { exporter_ = std::move(exporter); }
  // From the click on "&Buscar" until its outcome has been told (or the search cancelled).
  bool searching() const { return searching_; }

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

  // Fills the controls with `criteria` (a saved or recent search); a list that has not the
  // value asked for is named in a message, and keeps its all-entry.
  void showSearch(const store::SearchCriteria& criteria);
  // Saves the criteria as they stand under `name`; false (and a message) when it cannot.
  bool saveSearchAs(const QString& name);

  // Searches `path` from now on, in a window loaded afresh, when it is a readable database
  // (empty: the program's own); otherwise says why and keeps the current one. The database menu
  // calls it with the file chosen.
  void useDatabase(const std::string& path);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void setTabOrder();
  void setCaptions();
  void onGeneralTopicChosen();
  void search();
  exporting::Exporter workbookExporter() const;
  // While a search runs: a busy cursor, the progress dialog, and the window takes no input.
  void showSearchRunning();
  void endSearchRunning();
  void tellOutcome(const exporting::SearchOutcome& outcome);
  void cancelSearch();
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
  void prepareBroadSearch();
  void useQuestionVocabulary(std::shared_ptr<const store::QuestionVocabulary> vocabulary);
  void showUnderstood(const store::SearchPlan& plan);
  void searchCriterionAsWords(const QString& link);
  void onBroadSearchToggled(bool on);
  void countEntries(std::shared_ptr<const store::SearchPlan> plan);
  void forgetCounts();
  void showResultsList();
  void exportSearch(const store::SearchCriteria& criteria,
                    std::shared_ptr<const store::QuestionVocabulary> vocabulary);
  void showCount(const QString& text, const QString& detail = {});
  // The database menu: the choice, the recent ones, the program's own.
  void fillDatabaseMenu();
  // The searches menu: save, the saved ones, the recent ones, rename, delete.
  void fillSearchesMenu();
  void chooseDatabase();

  AppContext context_;
  Exporter exporter_;
  bool searching_ = false;
  BackgroundJob criteriaListsJob_{this};
  BackgroundJob specificTopicsJob_{this};
  BackgroundJob countJob_{this};
  BackgroundJob searchJob_{this};
  std::unique_ptr<ExportProgressDialog> searchProgress_;  // while a search runs
  QPointer<QWidget> focusBeforeSearch_;
  BackgroundJob broadSearchJob_{this};  // writes the broad search's index, reads the vocabulary
  // The words of the database that name criteria in a broad keyword; null until they have been
  // read, or when they cannot be: every plan is read with them once they are there.
  std::shared_ptr<const store::QuestionVocabulary> vocabulary_;
  // What the understood line shows, and the keyword it was read from.
  store::UnderstoodQuestion understood_;
  QString understoodCorrections_;  // what was also searched, as the line tells it
  QString understoodKeyword_;
  BackgroundJob entryCountsJob_{this};
  BackgroundJob databaseCheckJob_{this};  // reads a database chosen before it is used
  QTimer* countingNoteDelay;              // a count that takes a while says so
  QPointer<QWidget> resultsWindow_;
  QTimer* countDelay;        // a count starts once the criteria have stopped changing
  QTimer* loadingNoteDelay;  // a slow loading is told after a while
  QPointer<QWidget> focusBeforeLoading_;

  QComboBox* legislaturaCbo;
  QComboBox* temaGralCbo;
  QComboBox* temaEspecificoCbo;
  QComboBox* instanciaCbo;
  QComboBox* partidoCbo;
  QComboBox* legislacionCbo;
  QLineEdit* palabraTxt;
  LinkLine* understoodLine;     // what the broad search understood of the keyword
  QCheckBox* broadSearchCheck;  // the keyword and the name forgive accents, plurals, word order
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
  QPushButton* viewListButton;
  QToolButton* databaseButton;    // the database searched, another chosen from its menu
  QToolButton* searchesButton;    // saved and recent searches
  QString pendingSpecificTopic_;  // a search shown waits for its general topic's entries
};

}  // namespace ui
