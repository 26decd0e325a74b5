/*
 * Checks each restricting criterion of a search against the entries of its list. `unlistedValues`
 * returns at once when no criterion restricts anything. Otherwise it reads the criteria lists once
 * through `fillCriteriaLists`, and reads the specific topics separately, either from the whole
 * table or from the chosen general topic. It drops each list's first entry as its sentinel and
 * compares values with the Spanish collation. Each value that equals no entry comes back with at
 * most `kClosestShown` nearest entries from `closestTexts`.
 */
#include "store/list_membership.h"

#include <algorithm>

#include "database/jet/spanish_collation.h"
#include "store/choice_lists.h"
#include "store/spelling.h"
#include "store/store.h"
#include "store/table_reading.h"
#include "text/text.h"

namespace store {

namespace {

constexpr std::size_t kClosestShown = 3;

// Every specific topic the table holds, whatever its general topic.
std::vector<std::string> everySpecificTopic(const std::string& dbPath,
                                            database::QueryWatch* watch) {
  return readingRowsInPlace([&](database::access::UncopiedTable uncopied) {
    StoreOperation operation(dbPath, watch, uncopied);
    database::Recordset& records = operation.query(
        "SELECT DISTINCT tema_especifico FROM iniciativas WHERE tema_especifico <> ''");
    // `kAllSpecificTopics` goes first so that this list has the same shape as the others:
    // `unlistedValues` drops the first entry of every list as its sentinel.
    std::vector<std::string> topics{kAllSpecificTopics};
    for (; !records.eof(); records.moveNext()) topics.emplace_back(records.getText(0));
    return topics;
  });
}

}  // namespace

const char* captionOf(CriteriaList list) {
  switch (list) {
    case CriteriaList::Legislatura:
      return "Legislatura";
    case CriteriaList::TemaGeneral:
      return "Tema general";
    case CriteriaList::TemaEspecifico:
      return "Tema específico";
    case CriteriaList::Instancia:
      return "Tipo de instancia u órgano que presentó la iniciativa";
    case CriteriaList::Partido:
      return "Nombre del partido político que presentó la iniciativa";
    case CriteriaList::Legislacion:
      return "Legislación que se propone modificar";
  }
  // Reached only for a value outside the enumerators, since the switch returns for each of the
  // six.
  return "";
}

std::vector<UnlistedValue> unlistedValues(const std::string& dbPath, const SearchCriteria& criteria,
                                          database::QueryWatch* watch) {
  struct Chosen {
    CriteriaList list;
    std::string value;
    const char* sentinel;
  };
  const Chosen chosen[] = {
      {CriteriaList::Legislatura, text::trimBlanks(criteria.legislatura), kAllLegislatures},
      {CriteriaList::TemaGeneral, criteria.temaGeneral, kAllGeneralTopics},
      {CriteriaList::TemaEspecifico, criteria.temaEspecifico, kAllSpecificTopics},
      {CriteriaList::Instancia, criteria.instancia, kAllBodies},
      {CriteriaList::Partido, criteria.partido, kAllParties},
      {CriteriaList::Legislacion, criteria.legislacion, kAllLaws}};
  // A criterion restricts only when it holds text other than its list's sentinel. For example,
  // `temaGeneral` equal to `kAllGeneralTopics` restricts nothing.
  const auto restricts = [](const Chosen& c) { return !c.value.empty() && c.value != c.sentinel; };
  // With nothing restricting, the database is not read at all.
  if (std::none_of(std::begin(chosen), std::end(chosen), restricts)) return {};

  const CriteriaLists lists = fillCriteriaLists(dbPath, watch);
  const auto entriesOf = [&](CriteriaList list) -> std::vector<std::string> {
    switch (list) {
      case CriteriaList::Legislatura:
        return lists.legislaturas;
      case CriteriaList::TemaGeneral:
        return lists.temasGenerales;
      case CriteriaList::TemaEspecifico:
        // With every general topic chosen, every specific topic in the table counts; otherwise
        // only the topics of the chosen general topic count.
        return criteria.temaGeneral == kAllGeneralTopics
                   ? everySpecificTopic(dbPath, watch)
                   : fillSpecificTopics(dbPath, criteria.temaGeneral, watch);
      case CriteriaList::Instancia:
        return lists.instancias;
      case CriteriaList::Partido:
        return lists.partidos;
      case CriteriaList::Legislacion:
        return lists.legislaciones;
    }
    return {};
  };
  const database::jet::SpanishCollation collation;
  std::vector<UnlistedValue> unlisted;
  for (const Chosen& c : chosen) {
    if (!restricts(c)) continue;
    std::vector<std::string> entries = entriesOf(c.list);
    if (!entries.empty()) entries.erase(entries.begin());  // the sentinel
    // The search finds a legislature by its code's ending, blanks around it aside: "LX " is
    // "LX", and is offered once.
    if (c.list == CriteriaList::Legislatura) {
      std::vector<std::string> trimmed;
      for (const std::string& entry : entries)
        if (std::string bare = text::trimBlanks(entry);
            std::find(trimmed.begin(), trimmed.end(), bare) == trimmed.end())
          trimmed.push_back(std::move(bare));
      entries = std::move(trimmed);
    }
    // Membership uses the collation's comparison rather than byte equality: a value is listed when
    // it compares equal to some entry.
    const bool listed = std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
      return collation.compare(entry, c.value) == 0;
    });
    // Suggestions are drawn from the entries after the sentinel was removed (and trimmed, for the
    // legislature), so the sentinel is never suggested.
    if (!listed)
      unlisted.push_back({c.list, c.value, closestTexts(c.value, entries, kClosestShown)});
  }
  return unlisted;
}

}  // namespace store
