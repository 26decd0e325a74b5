#pragma once
// The results list, a window of its own opened from the search window's count line: one row
// per initiative that the criteria find, sortable by a click on a column heading. Enter or a
// double click opens the initiative's document, as the workbook's title link would;
// "&Exportar" writes the workbook of the listed records. The rows are read as they are shown;
// a pane below the list shows everything written about the selected initiative.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "store/result_list.h"
#include "store/search_plan.h"
#include "ui/common/app_context.h"
#include "ui/common/background_job.h"

class QComboBox;
class QSplitter;
class QLabel;
class QPushButton;
class QTableView;

namespace ui {

class InitiativePane;
class ResultsModel;

class ResultsWindow : public QWidget {
  Q_OBJECT
 public:
  // Writes the workbook of the records that `criteria` find, a broad keyword read with
  // `vocabulary` (when there is one).
  using Exporter = std::function<void(const store::SearchCriteria& criteria,
                                      std::shared_ptr<const store::QuestionVocabulary> vocabulary)>;

  ResultsWindow(const AppContext& context, Exporter exporter, QWidget* parent = nullptr);

  // Lists what `criteria` find, in the search's order (by relevance for a broad keyword, whose
  // words that name criteria in `vocabulary` become those criteria); their dates must let the
  // search run.
  void showResults(const store::SearchCriteria& criteria,
                   std::shared_ptr<const store::QuestionVocabulary> vocabulary = nullptr);
  // The list's index is being read.
  bool reading() const { return indexJob_.running(); }
  ResultsModel* model() const { return model_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void readIndex(int column, Qt::SortOrder order);
  void showIndex(std::shared_ptr<const store::ResultIndex> index,
                 std::shared_ptr<store::ResultReader> reader);
  void openDocument(int row);
  void readDetail(int row);
  void showState(const QString& text);

  AppContext context_;
  Exporter exporter_;
  // The search listed; a broad keyword search lists by relevance and shows each row's fragment.
  std::shared_ptr<const store::SearchPlan> plan_;
  std::shared_ptr<const store::QuestionVocabulary> vocabulary_;  // the plan's, handed to the export
  // The list's own threads: its reading never waits behind the search window's counts.
  QThreadPool pool_;
  BackgroundJob indexJob_{this, &pool_};
  BackgroundJob previewJob_{this, &pool_};  // the first rows, shown while the whole index is read
  BackgroundJob detailJob_{this, &pool_};   // the selected initiative, for the pane
  std::shared_ptr<const store::ResultIndex> index_;
  std::shared_ptr<store::ResultReader> reader_;
  ResultsModel* model_;
  QLabel* countLabel_;
  QTableView* table_;
  InitiativePane* pane_;
  QComboBox* orderList_;  // the order by keyboard, as the column headings give it by mouse
  QPushButton* openButton_;
  QPushButton* exportButton_;
  QPushButton* closeButton_;
};

}  // namespace ui
