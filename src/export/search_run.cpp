#include "export/search_run.h"

namespace exporting {

std::string SearchOutcome::message() const {
  return kind == Kind::InvalidDate ? dateMessage : exported.message;
}

SearchOutcome runSearch(const store::SearchCriteria& criteria, const Exporter& exporter) {
  SearchOutcome outcome;
  const store::BuiltQuery built = store::buildSearchQuery(criteria);
  if (!built.accepted()) {
    outcome.kind = SearchOutcome::Kind::InvalidDate;
    outcome.invalidDate = built.invalidDate;
    outcome.dateMessage = built.dateMessage;
    return outcome;
  }
  outcome.sql = built.sql;
  outcome.exported = exporter(built.sql);
  switch (outcome.exported.status) {
    case ExportResult::Status::Written: outcome.kind = SearchOutcome::Kind::Written; break;
    case ExportResult::Status::NoRecords: outcome.kind = SearchOutcome::Kind::NoRecords; break;
    case ExportResult::Status::Failed: outcome.kind = SearchOutcome::Kind::Failed; break;
  }
  return outcome;
}

}  // namespace exporting
