/*
 * Runs a search from criteria to outcome and turns that outcome into what a window tells the user.
 * runSearch builds a SearchPlan, and a rejected date ends the run before any export. Otherwise the
 * exporter writes the records, and its status maps one to one onto SearchOutcome::Kind. reportOf
 * then picks a severity and a text for each kind.
 */
#include "export/search_run.h"

namespace exporting {

std::string SearchOutcome::message() const {
  // For InvalidDate the reason lives in dateMessage, since exported is never filled then.
  return kind == Kind::InvalidDate ? dateMessage : exported.message;
}

SearchReport reportOf(const SearchOutcome& outcome) {
  using Severity = SearchReport::Severity;
  switch (outcome.kind) {
    case SearchOutcome::Kind::InvalidDate:
      return {Severity::Critical, outcome.message()};
    case SearchOutcome::Kind::NoRecords:
      return {Severity::Information, outcome.message()};
    case SearchOutcome::Kind::Cancelled:
      // A cancelled search yields an empty report, so the user is told nothing.
      return {};
    case SearchOutcome::Kind::Failed:
      // The generic sentence covers a failure that carries no cause of its own.
      return {Severity::Critical,
              outcome.message().empty() ? "No se pudo completar la búsqueda." : outcome.message()};
    case SearchOutcome::Kind::Written:
      break;
  }
  // A written workbook with no warnings gives empty text, so nothing is shown even though the
  // severity is Warning.
  std::string warnings;
  for (const std::string& warning : outcome.exported.warnings)
    warnings += (warnings.empty() ? "" : "\n") + warning;
  return {Severity::Warning, warnings};
}

std::string workbookNotOpenedMessage(const std::string& path) {
  return "El libro con los resultados se guardó en «" + path +
         "», pero no se pudo abrir: el escritorio no tiene una aplicación de hojas de cálculo "
         "para él, o la aplicación no arrancó. Ábralo desde su carpeta.";
}

SearchOutcome runSearch(const store::SearchCriteria& criteria, const Exporter& exporter,
                        ExportProgress* progress, store::SearchOrder order,
                        const store::QuestionVocabulary* vocabulary) {
  SearchOutcome outcome;
  const store::SearchPlan plan(criteria, order, vocabulary);
  // A rejected date returns before the exporter runs, leaving sql and explanation empty.
  if (!plan.accepted()) {
    outcome.kind = SearchOutcome::Kind::InvalidDate;
    outcome.invalidDate = plan.invalidDate;
    outcome.dateMessage = plan.dateMessage;
    return outcome;
  }
  outcome.sql = plan.sql();
  outcome.explanation = plan.explanation();
  // The Exporter contract says it never throws, so the status switch below always runs.
  outcome.exported = exporter(plan, progress);
  switch (outcome.exported.status) {
    case ExportResult::Status::Written:
      outcome.kind = SearchOutcome::Kind::Written;
      break;
    case ExportResult::Status::NoRecords:
      outcome.kind = SearchOutcome::Kind::NoRecords;
      break;
    case ExportResult::Status::Failed:
      outcome.kind = SearchOutcome::Kind::Failed;
      break;
    case ExportResult::Status::Cancelled:
      outcome.kind = SearchOutcome::Kind::Cancelled;
      break;
  }
  return outcome;
}

}  // namespace exporting
