/*
 * Turns command-line options into the criteria the search window would hold. addTo registers the
 * criteria options and --base, and addBroadSearchTo registers the broad-search flags. After CLI11
 * has parsed the command, criteria() lays the options given over any saved search, and dbPath()
 * chooses the database. dateFailure and warnAboutUnlistedValues explain why a search stopped or
 * may find nothing. The six list options are std::optional, so an option given with an empty value
 * still counts as given.
 */
#include "cli/criteria_options.h"

#include <cstdlib>

#include "cli/diagnostics.h"
#include "cli/visible_text.h"
#include "database/database_error.h"
#include "files/program_folder.h"
#include "store/list_membership.h"
#include "store/saved_searches.h"
#include "store/store.h"
#include "text/dates.h"
#include "text/text.h"

namespace cli {

namespace {

// The option of each criteria list.
const char* optionOf(store::CriteriaList list) {
  // The switch names every list; the empty string after it is reached only for a value outside the
  // enumerators.
  switch (list) {
    case store::CriteriaList::Legislatura:
      return "--legislatura";
    case store::CriteriaList::TemaGeneral:
      return "--tema-general";
    case store::CriteriaList::TemaEspecifico:
      return "--tema-especifico";
    case store::CriteriaList::Instancia:
      return "--instancia";
    case store::CriteriaList::Partido:
      return "--partido";
    case store::CriteriaList::Legislacion:
      return "--legislacion";
  }
  return "";
}

// "2009-01-01" as "1/01/2009"; any other text as it is, for the search to accept or refuse.
std::string calendarForm(const std::string& date) {
  const auto iso = text::parseIsoDate(date);
  return iso ? text::formatDayMonthYear(*iso) : date;
}

// "«a»", "«a» o «b»", "«a», «b» o «c»", each on one line.
std::string alternatives(const std::vector<std::string>& values) {
  // The separator depends on position: nothing before the first value, " o " before the last, a
  // comma before the others. A single value gets no separator, and an empty vector gives the empty
  // string.
  std::string said;
  for (std::size_t i = 0; i < values.size(); ++i)
    said += (i == 0                   ? ""
             : i + 1 == values.size() ? " o "
                                      : ", ") +
            text::inGuillemets(onOneLine(values[i]));
  return said;
}

}  // namespace

std::string defaultDatabasePath() {
  const char* named = std::getenv("PROPUESTARIO_BASE");
  // An unset PROPUESTARIO_BASE and an empty one both fall back to the database in the program
  // folder.
  return named && *named ? std::string(named) : store::databasePathIn(files::programFolder());
}

const CLI::Validator kDatabasePath(
    [](const std::string& path) {
      // A CLI11 validator accepts the value when it returns the empty string; any other string is
      // the error it reports.
      return path.empty() ? std::string("la ruta de la base de datos está vacía") : std::string();
    },
    "RUTA");

void CriteriaOptions::addTo(CLI::App& command) {
  // A list option given with an empty value ("--tema-especifico=") is a list whose text the
  // user erased: active, with the empty text.
  auto list = [&](const char* name, std::optional<std::string>& value, const char* help) {
    // expected(0, 1) lets the option appear with or without a value. The optional stays empty only
    // when the option was never given, and criteria() applies any value that was given.
    command.add_option(name, value, help)->expected(0, 1);
  };
  list("--legislatura", legislatura, "Legislatura (LVII, LVIII, LIX, LX, LXI)");
  list("--tema-general", temaGeneral, "Tema general");
  list("--tema-especifico", temaEspecifico, "Tema específico");
  list("--instancia", instancia, "Tipo de instancia u órgano que la presentó");
  list("--partido", partido, "Partido o grupo parlamentario");
  list("--legislacion", legislacion, "Legislación que se propone modificar");
  // The text options are plain strings, so for them an absent option and an empty value are the
  // same.
  command.add_option("--palabra", palabra, "Palabra(s) clave")->expected(0, 1);
  command.add_option("--nombre", nombre, "Nombre de quien presentó la iniciativa")->expected(0, 1);
  command.add_option("--desde", desde, "Fecha inicial, d/mm/aaaa o aaaa-mm-dd")
      ->expected(0, 1)
      ->type_name("FECHA");
  command.add_option("--hasta", hasta, "Fecha final, d/mm/aaaa o aaaa-mm-dd")
      ->expected(0, 1)
      ->type_name("FECHA");
  command
      .add_option("--base", base,
                  "Base de datos (por omisión, la que nombre PROPUESTARIO_BASE, o "
                  "Propuestario.mdb junto al programa)")
      ->check(kDatabasePath);
  command
      .add_option("--guardada", saved,
                  "Búsqueda guardada desde la ventana («Búsquedas guardadas»): sus criterios; "
                  "los que se den además los cambian")
      ->type_name("NOMBRE")
      ->check(CLI::Validator(
          [](const std::string& name) {
            // Any name that savedSearch finds is accepted. Otherwise the message lists every saved
            // name, or says that none exist.
            if (store::savedSearch(name)) return std::string();
            std::string known;
            for (const std::string& saved : store::savedSearchNames())
              known += (known.empty() ? "" : ", ") + text::inGuillemets(saved);
            return "no hay una búsqueda guardada " + text::inGuillemets(name) +
                   (known.empty() ? std::string(" (no hay ninguna)")
                                  : "; las guardadas son " + known);
          },
          "NOMBRE"));
}

void CriteriaOptions::addBroadSearchTo(CLI::App& command) {
  command.add_flag(
      "--amplia", amplia,
      "Búsqueda amplia de --palabra y --nombre: sin distinguir acentos, plurales ni orden "
      "de las palabras; \"frase exacta\", -palabra la excluye, palabra* como prefijo; "
      "los resultados, por relevancia; las palabras que nombran un partido, una legislatura, "
      "quién la presentó, una ley, un estado o años (LIX, PRD, 2007, 2005-2007, aprobadas) "
      "se toman como esos criterios, salvo entre comillas");
  command.add_flag("--explicar", explain, "Con --amplia, muestra lo que se entendió de --palabra");
}

store::SearchOrder CriteriaOptions::order() const {
  return amplia ? store::SearchOrder::Relevance : store::SearchOrder::Usual;
}

store::SearchCriteria CriteriaOptions::criteria() const {
  store::SearchCriteria c;
  // The saved search is the starting point, and the options given then change it. When no search
  // of that name is found, the criteria keep their defaults.
  if (!saved.empty())
    if (const auto found = store::savedSearch(saved)) c = *found;
  // The broad search can only be switched on: a saved broad search stays broad even without
  // --amplia.
  c.amplia = c.amplia || amplia;
  // A list option that was given replaces the saved value, even when its value is empty.
  if (legislatura) c.legislatura = *legislatura;
  if (temaGeneral) c.temaGeneral = *temaGeneral;
  if (temaEspecifico) c.temaEspecifico = *temaEspecifico;
  if (instancia) c.instancia = *instancia;
  if (partido) c.partido = *partido;
  if (legislacion) c.legislacion = *legislacion;
  // With a saved search, a text option replaces the saved value only when it is not empty:
  // --guardada X without --palabra keeps X's keyword. Without a saved search, the option is always
  // copied, empty or not.
  if (!palabra.empty() || saved.empty()) c.palabra = palabra;
  if (!nombre.empty() || saved.empty()) c.legislador = nombre;
  if (!desde.empty() || saved.empty()) c.desde = calendarForm(desde);
  if (!hasta.empty() || saved.empty()) c.hasta = calendarForm(hasta);
  return c;
}

bool CriteriaOptions::narrowsTheSearch() const {
  // Naming a saved search counts as narrowing, whatever it holds, and so does a list option given
  // with an empty value.
  return legislatura || temaGeneral || temaEspecifico || instancia || partido || legislacion ||
         !palabra.empty() || !nombre.empty() || !desde.empty() || !hasta.empty() || !saved.empty();
}

// The validator refuses an empty --base, so an empty base here means the option was not given.
std::string CriteriaOptions::dbPath() const { return base.empty() ? defaultDatabasePath() : base; }

std::string CriteriaOptions::dateFailure(store::InvalidDate which,
                                         const std::string& message) const {
  // Detail is added only to the generic invalid-date message when the failing date is known; any
  // other message is returned unchanged. For --desde ayer the result is the message followed by ":
  // --desde «ayer»; una fecha se escribe …". The option's raw text is quoted, not its converted
  // form.
  if (message != store::kInvalidDateMessage || which == store::InvalidDate::None) return message;
  const bool start = which == store::InvalidDate::Desde;
  return message + ": " + (start ? "--desde " : "--hasta ") +
         text::inGuillemets(start ? desde : hasta) +
         "; una fecha se escribe d/mm/aaaa (1/01/2009) o aaaa-mm-dd (2009-01-01)";
}

void CriteriaOptions::warnAboutUnlistedValues(database::QueryWatch* watch) const {
  std::vector<store::UnlistedValue> unlisted;
  try {
    // Only DatabaseError is caught here; any other exception reaches the caller.
    unlisted = store::unlistedValues(dbPath(), criteria(), watch);
  } catch (const database::DatabaseError&) {
    return;
  }
  for (const store::UnlistedValue& value : unlisted) {
    std::string said = std::string(optionOf(value.list)) + " " +
                       text::inGuillemets(onOneLine(value.value)) + " no está en la lista " +
                       text::inGuillemets(store::captionOf(value.list));
    // When no entry comes close, the warning points to the command that shows the lists, instead
    // of suggesting values.
    said += value.closest.empty()
                ? "; ninguna entrada se le parece (propuestario-cli listas las muestra)"
                : "; ¿quiso decir " + alternatives(value.closest) + "?";
    printWarning(said);
  }
}

}  // namespace cli
