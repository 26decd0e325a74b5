/*
 * Follows a search from its criteria to a result. runSearch checks the dates, builds the query
 * plan and hands it to an export callback, then folds the returned ExportResult into a
 * SearchOutcome. reportOf turns that outcome into a severity and a text. The last two tests run
 * exportToNewWorkbook against a temporary database to check what the results folder holds, both
 * after the export and during it, through an ExportProgress observer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "export/results_folder.h"
#include "export/search_run.h"
#include "support/temp_database.h"

using exporting::ExportResult;
using exporting::SearchOutcome;

// The callback records each plan's SQL, so the size check shows the export is called exactly once.
TEST(SearchRun, HandsTheBuiltQueryToTheExportOnce) {
  std::vector<std::string> handed;
  store::SearchCriteria criteria;
  criteria.legislatura = "LX";
  const SearchOutcome outcome = exporting::runSearch(
      criteria, [&](const store::SearchPlan& plan, exporting::ExportProgress*) {
        handed.push_back(plan.sql());
        ExportResult result;
        result.status = ExportResult::Status::Written;
        result.records = 7;
        return result;
      });
  ASSERT_EQ(handed.size(), 1u);
  // The whole SQL text is compared, the double space before WHERE included. Legislatura "LX"
  // becomes a suffix match on codigo.
  EXPECT_EQ(handed[0],
            "SELECT * FROM iniciativas  WHERE codigo like '%LX' ORDER BY folio, tema_general, "
            "tema_especifico");
  EXPECT_EQ(outcome.kind, SearchOutcome::Kind::Written);
  EXPECT_EQ(outcome.exported.records, 7);
}

TEST(SearchRun, InvalidDateStopsBeforeTheExport) {
  store::SearchCriteria criteria;
  // A day 32 stops the search before any plan is built, and the outcome names which of the two
  // dates failed.
  criteria.desde = "32/01/2010";
  bool called = false;
  const SearchOutcome outcome =
      exporting::runSearch(criteria, [&](const store::SearchPlan&, exporting::ExportProgress*) {
        called = true;
        return ExportResult{};
      });
  EXPECT_FALSE(called);
  EXPECT_EQ(outcome.kind, SearchOutcome::Kind::InvalidDate);
  EXPECT_EQ(outcome.invalidDate, store::InvalidDate::Desde);
  EXPECT_EQ(outcome.message(), "Fecha inválida, verifique por favor");
}

TEST(SearchRun, EmptyAndFailedResultsCarryTheirMessages) {
  // Each status keeps the callback's message and maps to the outcome kind of the same name.
  for (auto status : {ExportResult::Status::NoRecords, ExportResult::Status::Failed}) {
    const SearchOutcome outcome =
        exporting::runSearch({}, [&](const store::SearchPlan&, exporting::ExportProgress*) {
          ExportResult result;
          result.status = status;
          result.message = "mensaje";
          return result;
        });
    EXPECT_EQ(outcome.kind, status == ExportResult::Status::NoRecords
                                ? SearchOutcome::Kind::NoRecords
                                : SearchOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message(), "mensaje");
  }
}

TEST(SearchRun, EachOutcomeIsToldWithItsSeverityAndACancelledSearchWithNothing) {
  using Severity = exporting::SearchReport::Severity;
  auto outcomeOf = [](ExportResult::Status status, const std::string& message,
                      std::vector<std::string> warnings = {}) {
    return exporting::runSearch({}, [&](const store::SearchPlan&, exporting::ExportProgress*) {
      ExportResult result;
      result.status = status;
      result.message = message;
      result.warnings = warnings;
      return result;
    });
  };
  store::SearchCriteria badDate;
  // February 31 is rejected as well, so runSearch returns before calling its callback. The empty
  // callback on the next line is therefore never called.
  badDate.hasta = "31/02/2009";
  const auto invalid = exporting::reportOf(exporting::runSearch(badDate, {}));
  EXPECT_EQ(invalid.severity, Severity::Critical);
  EXPECT_EQ(invalid.text, "Fecha inválida, verifique por favor");

  const auto empty =
      exporting::reportOf(outcomeOf(ExportResult::Status::NoRecords, exporting::kNoRecordsMessage));
  EXPECT_EQ(empty.severity, Severity::Information);
  EXPECT_EQ(empty.text, exporting::kNoRecordsMessage);

  // A failure with no message falls back to a fixed text, still at Critical.
  const auto failed = exporting::reportOf(outcomeOf(ExportResult::Status::Failed, ""));
  EXPECT_EQ(failed.severity, Severity::Critical);
  EXPECT_EQ(failed.text, "No se pudo completar la búsqueda.");

  // A cancelled search is marked by cancelled() and reports an empty text.
  const auto cancelled =
      outcomeOf(ExportResult::Status::Cancelled, exporting::kSearchCancelledMessage);
  EXPECT_TRUE(cancelled.cancelled());
  EXPECT_EQ(exporting::reportOf(cancelled).text, "");

  // Warnings from a written workbook are joined with newlines at Warning severity. With none, the
  // text is empty.
  const auto warned =
      exporting::reportOf(outcomeOf(ExportResult::Status::Written, "", {"Una.", "Otra."}));
  EXPECT_EQ(warned.severity, Severity::Warning);
  EXPECT_EQ(warned.text, "Una.\nOtra.");
  EXPECT_EQ(exporting::reportOf(outcomeOf(ExportResult::Status::Written, "")).text, "");
}

TEST(ResultsFolder, OnlyAWrittenWorkbookStaysInTheFolder) {
  testing_support::TempFolder folder;
  testing_support::writeInitiativesDatabase(folder.file("db.mdb"),
                                            {{{"codigo", "1-LX"}, {"folio", "1"}}});
  const std::string results = folder.file("resultados");
  // Every call writes into the same results folder. Nothing creates that folder beforehand, so the
  // first call has to make it.
  auto search = [&](const std::string& where) {
    return exporting::exportToNewWorkbook("SELECT * FROM iniciativas " + where, results,
                                          folder.file("db.mdb"), folder.path(), nullptr);
  };
  const ExportResult written = search("");
  ASSERT_EQ(written.status, ExportResult::Status::Written) << written.message;
  EXPECT_EQ(std::filesystem::path(written.workbookPath).parent_path(), results);
  // Neither an empty result nor a failing query may leave a file behind. The listing below must
  // hold only the written workbook.
  EXPECT_EQ(search("WHERE codigo = 'nada'").status, ExportResult::Status::NoRecords);
  EXPECT_EQ(search("WHERE no_such_column = 1").status, ExportResult::Status::Failed);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(results))
    files.push_back(entry.path());
  EXPECT_EQ(files, std::vector<std::filesystem::path>{written.workbookPath});

  // A results path beneath a regular file cannot become a folder, so the export fails and its
  // message names the results folder.
  const auto unwritable =
      exporting::exportToNewWorkbook("SELECT * FROM iniciativas", folder.file("db.mdb") + "/x",
                                     folder.file("db.mdb"), folder.path(), nullptr);
  EXPECT_EQ(unwritable.status, ExportResult::Status::Failed);
  EXPECT_NE(unwritable.message.find("carpeta de resultados"), std::string::npos)
      << unwritable.message;
}

// While a workbook is written, nothing in the results folder bears a visible name: a program
// ended half-way leaves no empty workbook. A name taken meanwhile is never replaced.
TEST(ResultsFolder, AWorkbookTakesItsNameOnlyWhenCompleteAndNeverAnotherSearchs) {
  testing_support::TempFolder folder;
  // The records span kProgressEvery twice, so the observer is called during the write.
  std::vector<testing_support::Record> records(2 * exporting::kProgressEvery,
                                               {{"codigo", "1-LX"}, {"folio", "1"}});
  testing_support::writeInitiativesDatabase(folder.file("db.mdb"), records);
  const std::string results = folder.file("resultados");
  std::filesystem::create_directories(results);
  // The names of this second and the next taken already, by another search.
  for (int second = 0; second < 2; ++second) {
    // Workbook names resolve to the second. Taking the names for this second and the next means a
    // name built from the current time is already in use. Both files must still hold their text
    // afterwards.
    const std::time_t at = std::time(nullptr) + second;
    std::tm local{};
    localtime_r(&at, &local);
    char name[64];
    std::strftime(name, sizeof name, "/busqueda_%Y-%m-%d_%H-%M-%S.xlsx", &local);
    std::ofstream(results + name) << "de otra búsqueda";
  }
  // Partial workbooks of a program that ended half-way, and of one writing now.
  std::ofstream(results + "/.busqueda_2020-01-01_00-00-00.xlsx.aB3dE6") << "a medias";
  // The first partial file, backdated five minutes, is expected to be removed by the export. The
  // fresh one stands for a write in progress and must stay.
  std::filesystem::last_write_time(
      results + "/.busqueda_2020-01-01_00-00-00.xlsx.aB3dE6",
      std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  std::ofstream(results + "/.busqueda_2020-01-01_00-00-01.xlsx.aB3dE6") << "escribiéndose";
  // Never cancels. On each progress call it adds to seen every name in the folder that does not
  // start with a dot.
  struct VisibleFiles : exporting::ExportProgress {
    std::string folder;
    std::set<std::string> seen;
    bool queryCancelled() override { return false; }
    void exportProgress(long long, long long) override {
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] != '.') seen.insert(entry.path().filename());
    }
  } watch;
  watch.folder = results;
  // One call by hand gives the visible names before the export: the two taken ones.
  const std::set<std::string> before = [&] {
    watch.exportProgress(0, 0);
    return watch.seen;
  }();
  const ExportResult written = exporting::exportToNewWorkbook(
      "SELECT * FROM iniciativas", results, folder.file("db.mdb"), folder.path(), &watch);
  ASSERT_EQ(written.status, ExportResult::Status::Written) << written.message;
  // Equality shows that no new visible name appeared during the write. The next check shows that
  // the finished name is neither of the taken ones.
  EXPECT_EQ(watch.seen, before) << "no visible name while the workbook was written";
  EXPECT_FALSE(before.count(std::filesystem::path(written.workbookPath).filename()));
  EXPECT_FALSE(std::filesystem::exists(results + "/.busqueda_2020-01-01_00-00-00.xlsx.aB3dE6"));
  EXPECT_TRUE(std::filesystem::exists(results + "/.busqueda_2020-01-01_00-00-01.xlsx.aB3dE6"));
  for (const std::string& name : before) {
    std::ifstream kept(results + "/" + name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "de otra búsqueda") << name;
  }
}
