#pragma once
// The search criteria as the command line takes them, shared by the commands that search and
// by `listas`.
#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "database/query_watch.h"
#include "store/search_criteria.h"

namespace cli {

// The database a command reads without --base: the one PROPUESTARIO_BASE names, or the
// program folder's.
std::string defaultDatabasePath();

// "--base ''" is a mistake to report, not a request for the default database.
extern const CLI::Validator kDatabasePath;

struct CriteriaOptions {
  std::optional<std::string> legislatura, temaGeneral, temaEspecifico, instancia, partido,
      legislacion;
  std::string palabra, nombre, desde, hasta;
  std::string base;
  std::string saved;  // --guardada: a search saved from the window, the others change it
  bool amplia = false;
  bool explain = false;

  // The criteria and --base.
  void addTo(CLI::App& command);
  // The broad search, on the commands that search.
  void addBroadSearchTo(CLI::App& command);

  // A broad search lists the most relevant records first.
  store::SearchOrder order() const;

  // The criteria as the search window would hold them; a date in the form aaaa-mm-dd becomes
  // the d/mm/aaaa that the window writes, so that both forms search alike.
  store::SearchCriteria criteria() const;

  // Whether any criterion narrows the search.
  bool narrowsTheSearch() const;

  std::string dbPath() const;

  // Why the dates stop a search, for an error line: `message`, and for a date that is no date,
  // which one it is and the forms a date takes.
  std::string dateFailure(store::InvalidDate which, const std::string& message) const;

  // Warns on standard error about each chosen value that no entry of its list holds, with the
  // entries closest to it: why a search may have found nothing. Says nothing when the database
  // cannot be read: the command itself then tells why.
  void warnAboutUnlistedValues(database::QueryWatch* watch) const;
};

}  // namespace cli
