/*
 * Runs exportSearchResults end to end against temporary databases and checks its ExportResult. It
 * covers a written workbook and its record count, no file for an empty result, and failures whose
 * message names the bad path. It also covers cancellation, which must leave no workbook whether it
 * comes while rows stream or while the workbook closes. Progress and cancellation reach the export
 * through ExportProgress hooks, which the tests override. reserveNewWorkbookPath must give each
 * call its own new .xlsx file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "export/export.h"
#include "export/results_folder.h"
#include "store/store.h"
#include "support/temp_database.h"

using exporting::ExportResult;
using testing_support::TempFolder;

namespace {

// Keeps the last written and total figures and counts the calls, so tests can read what the export
// reported.
class Recorder : public exporting::ExportProgress {
 public:
  void exportProgress(long long written, long long total) override {
    last = written;
    this->total = total;
    ++calls;
  }
  long long last = 0, total = 0;
  int calls = 0;
};

const char* kAll = "SELECT * FROM iniciativas  ORDER BY folio, tema_general, tema_especifico";

}  // namespace

TEST(Export, WritesEveryRecordAndReportsProgress) {
  TempFolder folder;
  std::vector<testing_support::Record> records;
  // 600 records pass two 256-record marks before the end, which the three progress calls below
  // count.
  for (int i = 0; i < 600; ++i)
    records.push_back({{"folio", std::to_string(i)}, {"codigo", "1-LX"}});
  testing_support::writeInitiativesDatabase(folder.file("db.mdb"), records);
  Recorder progress;
  const ExportResult result = exporting::exportSearchResults(
      kAll, {folder.file("db.mdb"), folder.path(), folder.file("out.xlsx")}, &progress);
  ASSERT_EQ(result.status, ExportResult::Status::Written) << result.message;
  EXPECT_EQ(result.records, 600);
  EXPECT_EQ(result.workbookPath, folder.file("out.xlsx"));
  EXPECT_GT(std::filesystem::file_size(folder.file("out.xlsx")), 1000u);
  EXPECT_EQ(progress.last, 600);
  EXPECT_EQ(progress.total, 600);
  EXPECT_EQ(progress.calls, 3);  // 256, 512, 600
}

TEST(Export, EmptyResultWritesNothing) {
  TempFolder folder;
  // The one record is given no codigo, and the query below expects like '%LX' to match nothing, so
  // no workbook is written.
  testing_support::writeInitiativesDatabase(folder.file("db.mdb"), {{{"folio", "1"}}});
  const ExportResult result = exporting::exportSearchResults(
      "SELECT * FROM iniciativas  WHERE codigo like '%LX' ORDER BY folio, tema_general, "
      "tema_especifico",
      {folder.file("db.mdb"), folder.path(), folder.file("out.xlsx")});
  EXPECT_EQ(result.status, ExportResult::Status::NoRecords);
  EXPECT_EQ(result.message, "No se encontrarón registros con los criterios seleccionados");
  EXPECT_FALSE(std::filesystem::exists(folder.file("out.xlsx")));
}

TEST(Export, FailuresSayWhatWentWrongInsteadOfAnEmptyResult) {
  TempFolder folder;
  // Three separate failures follow: a missing database, a query with an unbalanced quote, and an
  // output path under folders that do not exist. Each must come back as Failed with a message.
  const auto missing = exporting::exportSearchResults(
      kAll, {folder.file("none.mdb"), folder.path(), folder.file("out.xlsx")});
  EXPECT_EQ(missing.status, ExportResult::Status::Failed);
  EXPECT_NE(missing.message.find(folder.file("none.mdb")), std::string::npos);

  testing_support::writeInitiativesDatabase(folder.file("db.mdb"), {{{"folio", "1"}}});
  const auto badQuery = exporting::exportSearchResults(
      "SELECT * FROM iniciativas WHERE x = 'a'b'",
      {folder.file("db.mdb"), folder.path(), folder.file("out.xlsx")});
  EXPECT_EQ(badQuery.status, ExportResult::Status::Failed);
  EXPECT_FALSE(badQuery.message.empty());

  const std::string unwritable = folder.file("no/such/folder/out.xlsx");
  const auto cannotWrite =
      exporting::exportSearchResults(kAll, {folder.file("db.mdb"), folder.path(), unwritable});
  EXPECT_EQ(cannotWrite.status, ExportResult::Status::Failed);
  EXPECT_NE(cannotWrite.message.find(unwritable), std::string::npos);
}

TEST(ResultsFolder, EverySearchGetsItsOwnFile) {
  TempFolder folder;
  const std::string results = folder.file("a/b/resultados");
  // The reserved file exists at once, so the second call cannot pick the same name. The missing
  // a/b/resultados folders end up as its parent.
  const std::string first = exporting::reserveNewWorkbookPath(results);
  const std::string second = exporting::reserveNewWorkbookPath(results);
  EXPECT_NE(first, second);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_EQ(std::filesystem::path(first).parent_path(), results);
  EXPECT_EQ(std::filesystem::path(second).extension(), ".xlsx");

  std::filesystem::create_directories(folder.file("ro"));
  std::filesystem::permissions(
      folder.file("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root can write despite the permission bits, so the refusal on a read-only folder is checked
  // only for other users.
  if (geteuid() != 0) {
    EXPECT_THROW(exporting::reserveNewWorkbookPath(folder.file("ro")), std::runtime_error);
  }
}

// Records go into the workbook as the query yields them: a result with no end is written until
// the search is cancelled, which then leaves no workbook behind.
TEST(Export, WritesWhileTheQueryRunsAndStopsWhenCancelled) {
  struct CancelAfterAFewThousand : Recorder {
    // Cancel once 3000 records have been reported; the endless view below could never finish on
    // its own.
    bool queryCancelled() override { return last >= 3000; }
  } progress;
  TempFolder folder;
  std::string columns;
  for (const char* name : store::kInitiativeColumns)
    columns += std::string(columns.empty() ? "" : ", ") + "n || '-LX' AS " + name;
  // A recursive view with no stop yields rows forever, each column holding n followed by -LX, so
  // only cancellation ends the export.
  testing_support::writeSqlDatabase(
      folder.file("db.mdb"),
      "CREATE VIEW iniciativas AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
      "SELECT n + 1 FROM r) SELECT " +
          columns + " FROM r;");
  const ExportResult result = exporting::exportSearchResults(
      "SELECT * FROM iniciativas", {folder.file("db.mdb"), folder.path(), folder.file("out.xlsx")},
      &progress);
  EXPECT_EQ(result.status, ExportResult::Status::Cancelled);
  EXPECT_EQ(result.message, exporting::kSearchCancelledMessage);
  EXPECT_GE(progress.last, 3000);
  // An endless result is never counted, so progress must report kTotalNotYetKnown as its total.
  EXPECT_EQ(progress.total, exporting::kTotalNotYetKnown);
  EXPECT_FALSE(std::filesystem::exists(folder.file("out.xlsx")));
}

// Stopped while the workbook is composed, after its last record: no workbook either, hidden or
// not, and the search says it was cancelled.
TEST(Export, CancelledWhileTheWorkbookClosesLeavesNoWorkbook) {
  struct CancelWhileClosing : Recorder {
    bool closing = false;
    // Cancellation is asked for only after closingWorkbook has been called, that is after the last
    // record has been written.
    void closingWorkbook() override { closing = true; }
    bool queryCancelled() override { return closing; }
  } progress;
  TempFolder folder;
  testing_support::writeInitiativesDatabase(folder.file("db.sqlite"),
                                            {{{"folio", "1"}, {"codigo", "1-LX"}}});
  const ExportResult result = exporting::exportSearchResults(
      "SELECT * FROM iniciativas",
      {folder.file("db.sqlite"), folder.path(), folder.file("out.xlsx")}, &progress);
  EXPECT_EQ(result.status, ExportResult::Status::Cancelled);
  EXPECT_TRUE(progress.closing);
  // The folder must hold nothing but the database afterwards, so no partial or hidden workbook is
  // left under another name.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"db.sqlite"});
}
