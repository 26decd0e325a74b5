#include "store/entry_counts.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "store/search_count.h"
#include "store/store.h"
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

}  // namespace

EntryCounts countEntries(const std::string& dbPath, const SearchPlan& plan,
                         const ListEntries& entries, database::QueryWatch* watch) {
  if (!plan.accepted()) return {};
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
  const auto count = [&](std::size_t key, std::uint32_t initiative) {
    if (lastCounted[key] == initiative) return;
    lastCounted[key] = initiative;
    counted.push_back(static_cast<std::uint64_t>(key) << 32 | initiative);
  };

  StoreOperation operation(dbPath, watch);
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
  return {of(kLegislatura), of(kTemaGeneral), of(kTemaEspecifico),
          of(kInstancia),   of(kPartido),     of(kLegislacion)};
}

}  // namespace store
