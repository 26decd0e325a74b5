#include <gtest/gtest.h>

#include "export/search_run.h"

using exporting::ExportResult;
using exporting::SearchOutcome;

TEST(SearchRun, HandsTheBuiltQueryToTheExportOnce) {
  std::vector<std::string> handed;
  store::SearchCriteria criteria;
  criteria.legislatura = "LX";
  const SearchOutcome outcome = exporting::runSearch(criteria, [&](const std::string& sql) {
    handed.push_back(sql);
    ExportResult result;
    result.status = ExportResult::Status::Written;
    result.records = 7;
    return result;
  });
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], "SELECT * FROM iniciativas  WHERE codigo like '%LX' ORDER BY folio, tema_general, tema_especifico");
  EXPECT_EQ(outcome.kind, SearchOutcome::Kind::Written);
  EXPECT_EQ(outcome.exported.records, 7);
}

TEST(SearchRun, InvalidDateStopsBeforeTheExport) {
  store::SearchCriteria criteria;
  criteria.desde = "32/01/2010";
  bool called = false;
  const SearchOutcome outcome = exporting::runSearch(criteria, [&](const std::string&) {
    called = true;
    return ExportResult{};
  });
  EXPECT_FALSE(called);
  EXPECT_EQ(outcome.kind, SearchOutcome::Kind::InvalidDate);
  EXPECT_EQ(outcome.invalidDate, store::InvalidDate::Desde);
  EXPECT_EQ(outcome.message(), "Fecha inválida, verifique por favor");
}

TEST(SearchRun, EmptyAndFailedResultsCarryTheirMessages) {
  for (auto status : {ExportResult::Status::NoRecords, ExportResult::Status::Failed}) {
    const SearchOutcome outcome = exporting::runSearch({}, [&](const std::string&) {
      ExportResult result;
      result.status = status;
      result.message = "mensaje";
      return result;
    });
    EXPECT_EQ(outcome.kind, status == ExportResult::Status::NoRecords ? SearchOutcome::Kind::NoRecords
                                                                      : SearchOutcome::Kind::Failed);
    EXPECT_EQ(outcome.message(), "mensaje");
  }
}
