#include "store/search_plan.h"

#include <algorithm>
#include <string_view>

#include "database/fulltext/broad_search_schema.h"
#include "store/broad_search.h"
#include "store/store.h"
#include "text/dates.h"
#include "text/text.h"

namespace store {

namespace {

// The earliest and the latest date the database's date conversion knows: the bounds of a
// range given by one date only.
constexpr std::string_view kOpenStartDate = "1/01/0100";
constexpr std::string_view kOpenEndDate = "31/12/9999";

std::string_view withoutTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// An accepted date text split at its two slashes and joined again with a blank on each side of
// them: "5/03/2010" and "5 / 03 / 2010" both become "5 / 03 / 2010". Blanks before and after the
// whole text are kept.
std::string spacedDate(std::string_view text) {
  const auto first = text.find('/');
  const auto second = text.find('/', first + 1);
  std::string spaced(withoutTrailingBlanks(text.substr(0, first)));
  spaced += " / ";
  spaced += text::trimBlanks(text.substr(first + 1, second - first - 1));
  spaced += " / ";
  spaced += withoutLeadingBlanks(text.substr(second + 1));
  return spaced;
}

// Checks the range's two ends; on a fault, tells which field to correct and why.
bool rangeAccepted(std::string_view startText, std::string_view endText, SearchPlan& plan) {
  const auto reject = [&](InvalidDate field, const char* message) {
    plan.invalidDate = field;
    plan.dateMessage = message;
    return false;
  };
  const auto start = text::parseCalendarDate(startText);
  if (!start) return reject(InvalidDate::Desde, kInvalidDateMessage);
  const auto end = text::parseCalendarDate(endText);
  if (!end) return reject(InvalidDate::Hasta, kInvalidDateMessage);
  if (*start > *end) return reject(InvalidDate::Desde, kReversedRangeMessage);
  return true;
}

std::string partyAlternatives(const std::string& x) {
  return "partido_1 = '" + x + "' OR partido_2 ='" + x + "' OR partido_3 ='" + x +
         "' OR partido_4 ='" + x + "' OR partido_5 ='" + x;
}

std::string lawAlternatives(const std::string& x) {
  std::string text = " normatividad_modificar = '" + x;
  for (int i = 1; i <= 7; ++i)
    text += "' OR LEY_SECUNDARIA_MODIFICAR" + std::to_string(i) + " ='" + x;
  return text;
}

std::string keywordTests(const std::string& x) {
  return "contenido_tematico like '%" + x + "%' OR tema_general like '%" + x +
         "%' OR tema_especifico like '%" + x + "%' OR titulo_iniciativa like '%" + x + "%') ";
}

// The condition of a criterion that a question named, with the record's year and status read as
// `year` and `status` give them (the table's columns, or what the broad search's index keeps).
std::string understoodCondition(const UnderstoodCriterion& criterion,
                                std::string_view year = database::fulltext::kYearOfRecord,
                                std::string_view status = database::fulltext::kStatusOfRecord) {
  using Kind = UnderstoodCriterion::Kind;
  std::string alternatives;
  const auto any = [&](const std::string& test) {
    alternatives += (alternatives.empty() ? "" : " OR ") + test;
  };
  for (const std::string& value : criterion.values) {
    const std::string x = sqlLiteralText(value);
    switch (criterion.kind) {
      case Kind::Legislatura:
        any("codigo like '%" + x + "'");
        break;
      case Kind::Partido:
        any(partyAlternatives(x) + "'");
        break;
      case Kind::Instancia:
        any("presentada_por = '" + x + "'");
        break;
      case Kind::Legislacion:
        any(lawAlternatives(x) + "'");
        break;
      case Kind::Estado:
        any(std::string(status) + " = '" + x + "'");
        break;
      case Kind::Anios:
        break;
    }
  }
  if (criterion.kind == Kind::Anios)
    alternatives = std::string(year) + " BETWEEN " +
                   std::to_string(std::stoi(criterion.values.front())) + " AND " +
                   std::to_string(std::stoi(criterion.values.back()));
  return "(" + alternatives + ")";
}

// The same test as understoodCondition on the record's year or status as the broad search's
// index keeps them; empty for other criteria.
std::string indexedCondition(const UnderstoodCriterion& criterion) {
  using Kind = UnderstoodCriterion::Kind;
  if (criterion.kind != Kind::Anios && criterion.kind != Kind::Estado) return {};
  return understoodCondition(criterion, database::fulltext::kYearColumn,
                             database::fulltext::kStatusColumn);
}

}  // namespace

SearchPlan::SearchPlan(const SearchCriteria& c, SearchOrder order,
                       const QuestionVocabulary* vocabulary)
    : criteria_(c), order_(order) {
  const auto add = [this](Criterion criterion, std::string opening, std::string following) {
    parts_.push_back({criterion, std::move(opening), std::move(following)});
  };
  if (c.legislatura != kAllLegislatures) {
    const std::string x = sqlLiteralText(text::trimBlanks(c.legislatura));
    add(Criterion::Legislatura, " WHERE codigo like '%" + x + "'",
        " WHERE codigo like '%" + x + "'");
  }
  if (c.temaGeneral != kAllGeneralTopics) {
    const std::string x = sqlLiteralText(c.temaGeneral);
    add(Criterion::TemaGeneral, " WHERE tema_general = '" + x + "'",
        " AND tema_general = '" + x + "'");
  }
  if (c.temaEspecifico != kAllSpecificTopics) {
    const std::string x = sqlLiteralText(c.temaEspecifico);
    add(Criterion::TemaEspecifico, " WHERE tema_especifico = '" + x + "'",
        " AND tema_especifico = '" + x + "'");
  }
  if (c.instancia != kAllBodies) {
    const std::string x = sqlLiteralText(c.instancia);
    add(Criterion::Instancia, " WHERE presentada_por = '" + x + "'",
        " AND presentada_por = '" + x + "'");
  }
  if (c.partido != kAllParties) {
    const std::string x = sqlLiteralText(c.partido);
    add(Criterion::Partido, " WHERE (" + partyAlternatives(x) + "') ",
        " AND (" + partyAlternatives(x) + "')");
  }
  if (c.legislacion != kAllLaws) {
    const std::string x = sqlLiteralText(c.legislacion);
    add(Criterion::Legislacion, " WHERE (" + lawAlternatives(x) + "') ",
        " AND (" + lawAlternatives(x) + "') ");
  }
  understood_.words = c.palabra;
  if (c.amplia && !c.palabra.empty() && vocabulary)
    understood_ = understandQuestion(c.palabra, *vocabulary);
  // A question that was all criteria needs no words; one that holds none (a lone «*») is
  // searched as typed.
  const bool allCriteria = understood_.words.empty() && !understood_.criteria.empty();
  if (c.amplia && !c.palabra.empty() && !allCriteria) {
    broadKeyword_ =
        readBroadQuestion(understood_.words.empty() ? c.palabra : understood_.words,
                          Synonyms::ofProgram(), vocabulary ? &vocabulary->indexStems : nullptr);
    // Placed once every other condition is known: the most words held is counted among the
    // records they keep.
    add(Criterion::Palabra, {}, {});
    ranking_ = Ranking{relevanceWith(*broadKeyword_), relevanceJoin(*broadKeyword_),
                       relevanceOrderBy(*broadKeyword_)};
  } else if (c.amplia && allCriteria) {
    // Its words still rank what the criteria find: the initiative whose texts name the law or
    // the party as typed comes first.
    const BroadQuestion ranker = readBroadQuestion(c.palabra);
    ranking_ = Ranking{relevanceWith(ranker), relevanceJoin(ranker), relevanceOrderBy(ranker)};
  } else if (!c.amplia && !c.palabra.empty()) {
    const std::string x = sqlLiteralText(c.palabra);
    add(Criterion::Palabra, "WHERE (" + keywordTests(x), " AND (" + keywordTests(x));
  }
  if (c.amplia && !c.legislador.empty()) {
    broadName_ = readBroadQuestion(c.legislador);
    const std::string condition = broadNameCondition(*broadName_);
    add(Criterion::Nombre, " WHERE " + condition + " ", " AND " + condition + " ");
  } else if (!c.legislador.empty()) {
    const std::string x = sqlLiteralText(c.legislador);
    add(Criterion::Nombre, " WHERE (nombre_presento like '%" + x + "%') ",
        " AND (nombre_presento like '%" + x + "%') ");
  }
  if (!c.desde.empty() || !c.hasta.empty()) {
    const std::string_view start = c.desde.empty() ? kOpenStartDate : std::string_view(c.desde);
    const std::string_view end = c.hasta.empty() ? kOpenEndDate : std::string_view(c.hasta);
    if (rangeAccepted(start, end, *this)) {
      const std::string range =
          "(cdate(dia_presento&'/'&mes_presento&'/'& anio_presento)BETWEEN cdate('" +
          spacedDate(start) + "' ) AND cdate('" + spacedDate(end) + "' ))";
      add(Criterion::Fechas, "WHERE " + range, " AND " + range);
    }
  }
  for (const UnderstoodCriterion& criterion : understood_.criteria) {
    const std::string condition = understoodCondition(criterion);
    add(Criterion::Entendido, " WHERE " + condition, " AND " + condition);
  }
  source_ = broadKeyword_ || broadName_ || ranking_ ? broadSearchSource() : kTableName;
  if (broadKeyword_) {
    if (broadKeyword_->query.wantedTerms.size() >= 2)
      almostAllTest_ =
          noInitiativeHoldsAll(*broadKeyword_, source_, filterWithout({Criterion::Palabra}));
    const std::string condition = broadKeywordCondition(*broadKeyword_, almostAllTest_);
    for (FilterPart& part : parts_)
      if (part.criterion == Criterion::Palabra)
        part = {Criterion::Palabra, "WHERE " + condition + " ", " AND " + condition + " "};
  }
}

std::string SearchPlan::filterWithout(const std::vector<Criterion>& left) const {
  // The first condition kept opens the WHERE part, the others follow it.
  std::string clauses;
  bool opened = false;
  for (const FilterPart& part : parts_) {
    if (std::find(left.begin(), left.end(), part.criterion) != left.end()) continue;
    clauses += opened ? part.following : part.opening;
    opened = true;
  }
  return clauses.empty() ? clauses : " " + clauses;
}

std::string SearchPlan::explanation() const {
  if (!criteria_.amplia || criteria_.palabra.empty()) return {};
  std::string line = "Entendido: ";
  for (const UnderstoodCriterion& criterion : understood_.criteria)
    line += criterion.label() + " · ";
  line = understood_.words.empty() ? line.substr(0, line.size() - std::string(" · ").size())
                                   : line + "palabras: " + understood_.words;
  const std::string corrections = correctionsText();
  return corrections.empty() ? line : line + ". " + corrections;
}

std::string SearchPlan::correctionsText() const {
  if (!broadKeyword_) return {};
  std::string text;
  for (const FullTextQuery::Correction& correction : broadKeyword_->query.corrections) {
    std::string meant;
    for (const std::string& stem : correction.stems)
      meant += (meant.empty() ? "«" : "», «") + stem + "…";
    text +=
        (text.empty() ? "También se buscó " : "; ") + meant + "» por «" + correction.typed + "»";
  }
  std::string omitted;
  for (const std::string& word : broadKeyword_->query.omitted)
    omitted += (omitted.empty() ? "«" : ", «") + word + "»";
  const bool one = broadKeyword_->query.omitted.size() == 1;
  if (!omitted.empty())
    text += (text.empty() ? "" : ". ") +
            std::string(one ? "No está en la base, no se buscó: "
                            : "No están en la base, no se buscaron: ") +
            omitted;
  return text;
}

std::string SearchPlan::filter() const { return filterWithout({}); }

std::string SearchPlan::keywordOnlyCount() const {
  if (!broadKeyword_ || broadName_) return {};
  for (const FilterPart& part : parts_)
    if (part.criterion != Criterion::Palabra && part.criterion != Criterion::Entendido) return {};
  // Years and statuses named among the words are tested on what the index keeps of each record.
  std::string recordTest;
  for (const UnderstoodCriterion& criterion : understood_.criteria) {
    const std::string test = indexedCondition(criterion);
    if (test.empty()) return {};
    recordTest += (recordTest.empty() ? "" : " AND ") + test;
  }
  return broadKeywordCount(*broadKeyword_, almostAllTest_, recordTest);
}

std::string SearchPlan::sql() const {
  if (!accepted()) return {};
  // The filter's blank, or the blank of a search without criteria, follows the source.
  const std::string filtered = filter();
  const std::string where = filtered.empty() ? " " : filtered;
  if (ranking_ && order_ == SearchOrder::Relevance)
    return ranking_->with + "SELECT " + source_ + ".* FROM " + source_ + ranking_->join + where +
           ranking_->orderBy;
  return "SELECT * FROM " + source_ + where + recordOrderBy();
}

}  // namespace store
