#include "store/entry_counts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "database/sqlite_file.h"
#include "files/cached_files.h"
#include "store/search_count.h"
#include "store/sentinels.h"
#include "store/store.h"
#include "store/table_reading.h"
#include "text/text.h"

namespace store {

namespace {

enum List {
  kLegislatura,
  kTemaGeneral,
  kTemaEspecifico,
  kInstancia,
  kPartido,
  kLegislacion,
  kListCount
};

// The columns a list's entry is compared with, in the order the pass reads them after the
// initiative's code; the legislature is told by the code as stored.
constexpr const char* kComparedColumns[] = {"codigo",
                                            "tema_general",
                                            "tema_especifico",
                                            "presentada_por",
                                            "partido_1",
                                            "partido_2",
                                            "partido_3",
                                            "partido_4",
                                            "partido_5",
                                            "normatividad_modificar",
                                            "LEY_SECUNDARIA_MODIFICAR1",
                                            "LEY_SECUNDARIA_MODIFICAR2",
                                            "LEY_SECUNDARIA_MODIFICAR3",
                                            "LEY_SECUNDARIA_MODIFICAR4",
                                            "LEY_SECUNDARIA_MODIFICAR5",
                                            "LEY_SECUNDARIA_MODIFICAR6",
                                            "LEY_SECUNDARIA_MODIFICAR7"};
struct ColumnRange {
  int first, last;  // positions in the pass's result (0 is the initiative's key)
};
constexpr ColumnRange kColumnsOf[kListCount] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 9}, {10, 17}};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
using Matches = std::vector<std::uint32_t>;  // indices of a list's compared values

// One list in the pass: the values a record is compared with (its entries after the
// sentinel, then the chosen text when the list restricts the search) and what each stored
// text of its columns matches, asked of the database once per distinct text.
struct ListInPass {
  std::size_t entryCount = 0;  // sentinel included
  std::vector<std::string> values;
  // How the search compares a stored text (?1) with a value (?k): '?1{test}?k'.
  const char* test = " COLLATE NOCASE = ";
  bool restricted = false;
  std::unordered_map<std::string, Matches, TextHash, std::equal_to<>> matchesOf;

  std::uint32_t chosen() const { return static_cast<std::uint32_t>(values.size() - 1); }
};

ListInPass listInPass(const std::vector<std::string>& entries, const std::string& chosen,
                      const char* sentinel) {
  ListInPass list;
  list.entryCount = entries.size();
  for (std::size_t e = 1; e < entries.size(); ++e) list.values.push_back(entries[e]);
  list.restricted = chosen != sentinel;
  if (list.restricted) list.values.push_back(chosen);
  return list;
}

// Which values a stored text equals under the search's comparison of texts.
const Matches& matchesOf(ListInPass& list, std::string_view stored,
                         database::Connection& connection) {
  if (const auto known = list.matchesOf.find(stored); known != list.matchesOf.end())
    return known->second;
  Matches matches;
  if (!list.values.empty()) {
    std::string sql = "SELECT ";
    std::vector<database::StoredValue> texts{{database::StorageClass::Text, stored}};
    for (std::size_t v = 0; v < list.values.size(); ++v) {
      sql += (v ? ", " : "") + std::string("?1") + list.test + "?" + std::to_string(v + 2);
      texts.push_back({database::StorageClass::Text, list.values[v]});
    }
    database::Recordset answer;
    answer.open(sql, connection, texts);
    for (std::size_t v = 0; v < list.values.size(); ++v)
      if (answer.getInt64(static_cast<int>(v)) == 1)
        matches.push_back(static_cast<std::uint32_t>(v));
  }
  return list.matchesOf.emplace(std::string(stored), std::move(matches)).first->second;
}

// The search finds a legislature X by `codigo like '%X'` (X trimmed). Without wildcards in
// any X, whether a code matches depends only on its last characters, as many as the longest
// X has (case folding never makes a character shorter), so the pass asks the database once
// per distinct ending; with a wildcard, once per code.
void prepareLegislatures(ListInPass& list) {
  list.test = " like '%' || ";
  for (std::string& value : list.values) value = text::trimBlanks(value);
}

std::size_t endingLength(const ListInPass& list) {
  std::size_t longest = 0;
  for (const std::string& value : list.values) {
    if (value.find_first_of("%_") != std::string::npos) return std::string::npos;
    longest = std::max(longest, text::characterCount(value));
  }
  return longest;
}

// The last `characters` characters of a UTF-8 text (all of it when it is shorter).
std::string_view lastCharacters(std::string_view text, std::size_t characters) {
  std::size_t start = text.size();
  for (std::size_t taken = 0; start > 0 && taken < characters; ++taken) {
    --start;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  }
  return text.substr(start);
}

void addOnce(Matches& matches, const Matches& more) {
  for (std::uint32_t value : more)
    if (std::find(matches.begin(), matches.end(), value) == matches.end()) matches.push_back(value);
}

EntryCounts countInOnePass(const std::string& dbPath, const SearchPlan& plan,
                           const ListEntries& entries, database::QueryWatch* watch,
                           database::access::UncopiedTable uncopied) {
  const SearchCriteria& criteria = plan.criteria();
  ListInPass lists[kListCount] = {
      listInPass(entries.lists.legislaturas, criteria.legislatura, kAllLegislatures),
      listInPass(entries.lists.temasGenerales, criteria.temaGeneral, kAllGeneralTopics),
      listInPass(entries.temasEspecificos, criteria.temaEspecifico, kAllSpecificTopics),
      listInPass(entries.lists.instancias, criteria.instancia, kAllBodies),
      listInPass(entries.lists.partidos, criteria.partido, kAllParties),
      listInPass(entries.lists.legislaciones, criteria.legislacion, kAllLaws)};
  prepareLegislatures(lists[kLegislatura]);
  const std::size_t codeEnding = endingLength(lists[kLegislatura]);
  std::string sql = std::string("SELECT ") + kInitiativeKey;
  for (const char* column : kComparedColumns) sql += std::string(", ") + column;
  // The records that the free texts and the dates keep; the lists are weighed in the pass.
  sql +=
      " FROM " + plan.source() +
      plan.filterWithout({Criterion::Legislatura, Criterion::TemaGeneral, Criterion::TemaEspecifico,
                          Criterion::Instancia, Criterion::Partido, Criterion::Legislacion});

  // Each (list, entry) counts an initiative once: a record of an initiative counted just
  // before is skipped at once, the rest is sorted out at the end.
  std::size_t firstKey[kListCount + 1] = {0};
  for (int l = 0; l < kListCount; ++l) firstKey[l + 1] = firstKey[l] + lists[l].entryCount;
  std::vector<std::uint32_t> lastCounted(firstKey[kListCount], UINT32_MAX);
  std::vector<std::uint64_t> counted;  // key << 32 | initiative
  std::vector<long long> records(firstKey[kListCount], 0);
  const auto count = [&](std::size_t key, std::uint32_t initiative) {
    ++records[key];
    if (lastCounted[key] == initiative) return;
    lastCounted[key] = initiative;
    counted.push_back(static_cast<std::uint64_t>(key) << 32 | initiative);
  };

  StoreOperation operation(dbPath, watch, uncopied);
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> initiativeOfCode;
  std::string previousCode;
  std::uint32_t initiative = 0;
  Matches matches[kListCount];
  // Each column's text of the record before and what it matched: the records of one
  // initiative mostly repeat their parties and laws, and a comparison is cheaper than a lookup.
  constexpr int kColumns = std::size(kComparedColumns) + 1;
  std::string previousText[kColumns];
  const Matches* previousMatches[kColumns] = {};
  database::Recordset& found = operation.query(sql);
  for (; !found.eof(); found.moveNext()) {
    const std::string_view code = found.value(0).text;
    if (initiativeOfCode.empty() || code != previousCode) {
      initiative =
          initiativeOfCode
              .try_emplace(std::string(code), static_cast<std::uint32_t>(initiativeOfCode.size()))
              .first->second;
      previousCode = code;
    }
    int failing = 0;
    bool passes[kListCount];
    for (int l = 0; l < kListCount; ++l) {
      ListInPass& list = lists[l];
      matches[l].clear();
      for (int column = kColumnsOf[l].first; column <= kColumnsOf[l].last; ++column) {
        const database::Recordset::Value stored = found.value(column);
        if (stored.storageClass == database::StorageClass::Null) continue;  // NULL equals nothing
        const std::string_view compared =
            l == kLegislatura ? lastCharacters(stored.text, codeEnding) : stored.text;
        if (!previousMatches[column] || compared != previousText[column]) {
          previousMatches[column] = &matchesOf(list, compared, operation.connection());
          previousText[column] = compared;
        }
        addOnce(matches[l], *previousMatches[column]);
      }
      passes[l] = !list.restricted || std::find(matches[l].begin(), matches[l].end(),
                                                list.chosen()) != matches[l].end();
      if (!passes[l]) ++failing;
    }
    for (int l = 0; l < kListCount; ++l) {
      if (failing > (passes[l] ? 0 : 1) || lists[l].entryCount == 0) continue;
      count(firstKey[l], initiative);  // the sentinel
      for (std::uint32_t v : matches[l])
        if (v + 1 < lists[l].entryCount) count(firstKey[l] + v + 1, initiative);
    }
  }

  std::sort(counted.begin(), counted.end());
  counted.erase(std::unique(counted.begin(), counted.end()), counted.end());
  std::vector<long long> perKey(firstKey[kListCount], 0);
  for (std::uint64_t pair : counted) ++perKey[pair >> 32];
  const auto of = [&](int l) {
    return std::vector<long long>(perKey.begin() + static_cast<long>(firstKey[l]),
                                  perKey.begin() + static_cast<long>(firstKey[l + 1]));
  };
  return {of(kLegislatura), of(kTemaGeneral), of(kTemaEspecifico), of(kInstancia),
          of(kPartido),     of(kLegislacion), std::move(records)};
}

// The numbers of a search without criteria, kept for the file in the state it was counted in,
// as text: per list, its number of entries and their numbers; then the records behind them.
// Not for a file with changes pending in a log, which do not show in its state.
std::optional<files::KeptPlace> criteriaFreePlace(const std::string& dbPath) {
  if (database::hasPendingWal(dbPath)) return std::nullopt;
  return files::keptPlaceOf(dbPath, "entradas\n1", "entradas", "txt");
}

// The entries of each list, in the order of the lists' numbers.
std::array<const std::vector<std::string>*, kListCount> entriesInOrder(const ListEntries& entries) {
  return {&entries.lists.legislaturas, &entries.lists.temasGenerales, &entries.temasEspecificos,
          &entries.lists.instancias,   &entries.lists.partidos,       &entries.lists.legislaciones};
}

std::vector<std::vector<long long>*> listsOf(EntryCounts& counts) {
  return {&counts.legislaturas, &counts.temasGenerales, &counts.temasEspecificos,
          &counts.instancias,   &counts.partidos,       &counts.legislaciones};
}

std::string keptText(EntryCounts counts) {
  std::string text;
  for (std::vector<long long>* numbers : listsOf(counts)) {
    text += std::to_string(numbers->size());
    for (long long n : *numbers) text += " " + std::to_string(n);
    text += "\n";
  }
  for (long long n : counts.records) text += std::to_string(n) + " ";
  return text + "\n";
}

// The kept numbers, when they are whole and of lists of the sizes of `entries`; the specific
// topics kept may be any when the caller reads none of them.
enum class SpecificTopics { AsGiven, Any };

std::optional<EntryCounts> readKept(const std::string& text, const ListEntries& entries,
                                    SpecificTopics specificTopics) {
  const auto listed = entriesInOrder(entries);
  std::istringstream in(text);
  EntryCounts counts;
  std::size_t total = 0;
  int l = 0;
  for (std::vector<long long>* numbers : listsOf(counts)) {
    std::size_t size = 0;
    const bool anySize = l == kTemaEspecifico && specificTopics == SpecificTopics::Any;
    if (!(in >> size) || (size != listed[l++]->size() && !anySize)) return std::nullopt;
    numbers->resize(size);
    for (long long& n : *numbers)
      if (!(in >> n) || n < 0) return std::nullopt;
    total += size;
  }
  counts.records.resize(total);
  for (long long& n : counts.records)
    if (!(in >> n) || n < 0) return std::nullopt;
  if (in >> std::ws; !in.eof()) return std::nullopt;
  return counts;
}

// The numbers of `entries` for `plan`: those kept at `place` when they are there, else counted
// (and kept there).
EntryCounts keptOrCounted(const std::string& dbPath, const SearchPlan& plan,
                          const ListEntries& entries, const std::optional<files::KeptPlace>& place,
                          database::QueryWatch* watch,
                          SpecificTopics specificTopics = SpecificTopics::AsGiven) {
  if (place)
    if (const auto text = place->cache.read(place->name, place->source, 1 << 24))
      if (auto kept = readKept(*text, entries, specificTopics)) return std::move(*kept);
  EntryCounts counts = readingTableOf(plan, [&](database::access::UncopiedTable uncopied) {
    return countInOnePass(dbPath, plan, entries, watch, uncopied);
  });
  if (place) {
    try {
      place->cache.save(place->name, place->source, keptText(counts));
    } catch (const files::CachedFileError&) {
      // Counted again next time.
    }
  }
  return counts;
}

}  // namespace

EntryCounts countEntries(const std::string& dbPath, const SearchPlan& plan,
                         const ListEntries& entries, database::QueryWatch* watch) {
  if (!plan.accepted()) return {};
  const auto place = plan.parts().empty() ? criteriaFreePlace(dbPath) : std::nullopt;
  return keptOrCounted(dbPath, plan, entries, place, watch);
}

std::optional<SearchCount> countOfOneEntry(const std::string& dbPath, const SearchPlan& plan,
                                           database::QueryWatch* watch) {
  if (!plan.accepted() || plan.parts().size() != 1) return {};
  const auto place = criteriaFreePlace(dbPath);
  if (!place) return {};
  // The list and the entry the one criterion names.
  const SearchCriteria& chosen = plan.criteria();
  int list = -1;
  std::string entry;
  switch (plan.parts().front().criterion) {
    case Criterion::Legislatura:
      list = kLegislatura, entry = text::trimBlanks(chosen.legislatura);
      break;
    case Criterion::TemaGeneral:
      list = kTemaGeneral, entry = chosen.temaGeneral;
      break;
    case Criterion::Instancia:
      list = kInstancia, entry = chosen.instancia;
      break;
    case Criterion::Partido:
      list = kPartido, entry = chosen.partido;
      break;
    case Criterion::Legislacion:
      list = kLegislacion, entry = chosen.legislacion;
      break;
    case Criterion::Entendido: {
      const auto& named = plan.understood().criteria;
      if (named.size() != 1 || named.front().values.size() != 1) return {};
      using Kind = UnderstoodCriterion::Kind;
      const Kind kind = named.front().kind;
      list = kind == Kind::Legislatura   ? kLegislatura
             : kind == Kind::Partido     ? kPartido
             : kind == Kind::Instancia   ? kInstancia
             : kind == Kind::Legislacion ? kLegislacion
                                         : -1;
      entry = named.front().values.front();
      break;
    }
    default:
      return {};
  }
  // Kept beside the lists: only once those are kept for the file as it is now.
  auto kept = list < 0 ? std::nullopt : keptCriteriaLists(dbPath);
  if (!kept) return {};
  // The window keeps these numbers with no specific topics while no general topic is chosen, and
  // they are counted here the same way; none of them is read here, so kept numbers of any
  // specific topics serve.
  ListEntries entries{std::move(*kept), {}};
  const auto lists = entriesInOrder(entries);
  const std::vector<std::string>& listed = *lists[list];
  const auto at = std::find_if(listed.begin(), listed.end(), [&](const std::string& e) {
    return &e != &listed.front() && (list == kLegislatura ? text::trimBlanks(e) : e) == entry;
  });
  if (at == listed.end()) return {};
  EntryCounts counts = keptOrCounted(dbPath, SearchPlan(SearchCriteria{}), entries, place, watch,
                                     SpecificTopics::Any);
  const auto numbers = listsOf(counts);
  const auto e = static_cast<std::size_t>(at - listed.begin());
  std::size_t key = e;
  for (int l = 0; l < list; ++l) key += numbers[l]->size();
  if (key >= counts.records.size()) return {};
  return SearchCount{(*numbers[list])[e], counts.records[key], false};
}

}  // namespace store
