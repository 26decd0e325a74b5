/*
 * Builds the text of one search SELECT from the search window's criteria. Each active criterion
 * yields a condition that ClauseJoiner appends: the first one opens with WHERE and later ones join
 * with AND, in the fixed order the criteria are tested. Dates are checked before their condition
 * is added, and a rejected range returns at once with empty sql and the field to correct. A broad
 * keyword with relevance order wraps the clauses in the relevance WITH, join and ORDER BY;
 * otherwise they are selected from the table, or from the broad search view, in folio order.
 */
#include "store/search_query.h"

#include <string_view>

#include "text/dates.h"
#include "text/text.h"
#include "store/broad_search.h"
#include "store/store.h"

namespace store {

namespace {

// The earliest and the latest date the database's date conversion knows: the bounds of a
// range given by one date only.
constexpr std::string_view kOpenStartDate = "1/01/0100";
constexpr std::string_view kOpenEndDate = "31/12/9999";

// A text of only blanks gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string_view withoutTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string_view withoutLeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// An accepted date text split at its two slashes and joined again with a blank on each side of them:
// "5/03/2010" and "5 / 03 / 2010" both become "5 / 03 / 2010". Blanks before and after the
// whole text are kept.
std::string spacedDate(std::string_view text) {
  // Relies on the text holding two slashes; it is called only on ends that rangeAccepted has
  // parsed.
  const auto first = text.find('/');
  const auto second = text.find('/', first + 1);
  std::string spaced(withoutTrailingBlanks(text.substr(0, first)));
  spaced += " / ";
  // For "5 / 03 / 2010", first is 2 and second is 7, so this takes the 4 characters " 03 " and
  // trims them to "03".
  spaced += text::trimBlanks(text.substr(first + 1, second - first - 1));
  spaced += " / ";
  spaced += withoutLeadingBlanks(text.substr(second + 1));
  return spaced;
}

// Checks the range's two ends; on a fault, tells which field to correct and why.
bool rangeAccepted(std::string_view startText, std::string_view endText, BuiltQuery& built) {
  const auto reject = [&](InvalidDate field, const char* message) {
    built.invalidDate = field;
    built.dateMessage = message;
    return false;
  };
  const auto start = text::parseCalendarDate(startText);
  if (!start) return reject(InvalidDate::Desde, kInvalidDateMessage);
  const auto end = text::parseCalendarDate(endText);
  if (!end) return reject(InvalidDate::Hasta, kInvalidDateMessage);
  // The start is parsed first, so when both ends are invalid only Desde is reported; a reversed
  // range is also blamed on Desde.
  if (*start > *end) return reject(InvalidDate::Desde, kReversedRangeMessage);
  return true;
}

// Its count only ever goes from 0 to 1, so every clause after the first gets its later form.
class ClauseJoiner {
 public:
  // Appends the first form while no clause is open yet, the later form afterwards.
  void append(std::string& sql, const std::string& firstForm, const std::string& laterForm) {
    sql += opened_ < 1 ? firstForm : laterForm;
    if (opened_ < 1) ++opened_;
  }

 private:
  int opened_ = 0;
};

std::string partyAlternatives(const std::string& x) {
  // The closing quote after the last value is left to the caller, which appends "'".
  return "partido_1 = '" + x + "' OR partido_2 ='" + x + "' OR partido_3 ='" + x +
         "' OR partido_4 ='" + x + "' OR partido_5 ='" + x;
}

std::string lawAlternatives(const std::string& x) {
  // Tests eight columns, normatividad_modificar and LEY_SECUNDARIA_MODIFICAR1 to 7, and also
  // leaves the last quote to the caller.
  std::string text = " normatividad_modificar = '" + x;
  for (int i = 1; i <= 7; ++i)
    text += "' OR LEY_SECUNDARIA_MODIFICAR" + std::to_string(i) + " ='" + x;
  return text;
}

std::string keywordTests(const std::string& x) {
  // Ends with ") " to close the parenthesis that the caller's "WHERE (" or " AND (" opened.
  return "contenido_tematico like '%" + x + "%' OR tema_general like '%" + x +
         "%' OR tema_especifico like '%" + x + "%' OR titulo_iniciativa like '%" + x + "%') ";
}

}  // namespace

BuiltQuery buildSearchQuery(const SearchCriteria& c, SearchOrder order) {
  BuiltQuery built;
  std::string clauses;
  ClauseJoiner joiner;

  if (c.legislatura != kAllLegislatures) {
    const std::string x = sqlLiteralText(text::trimBlanks(c.legislatura));
    joiner.append(clauses, " WHERE codigo like '%" + x + "'", " WHERE codigo like '%" + x + "'");
  }
  if (c.temaGeneral != kAllGeneralTopics) {
    const std::string x = sqlLiteralText(c.temaGeneral);
    joiner.append(clauses, " WHERE tema_general = '" + x + "'", " AND tema_general = '" + x + "'");
  }
  if (c.temaEspecifico != kAllSpecificTopics) {
    const std::string x = sqlLiteralText(c.temaEspecifico);
    joiner.append(clauses, " WHERE tema_especifico = '" + x + "'",
                  " AND tema_especifico = '" + x + "'");
  }
  if (c.instancia != kAllBodies) {
    const std::string x = sqlLiteralText(c.instancia);
    joiner.append(clauses, " WHERE presentada_por = '" + x + "'", " AND presentada_por = '" + x + "'");
  }
  if (c.partido != kAllParties) {
    const std::string x = sqlLiteralText(c.partido);
    joiner.append(clauses, " WHERE (" + partyAlternatives(x) + "') ",
                  " AND (" + partyAlternatives(x) + "')");
  }
  if (c.legislacion != kAllLaws) {
    const std::string x = sqlLiteralText(c.legislacion);
    joiner.append(clauses, " WHERE (" + lawAlternatives(x) + "') ", " AND (" + lawAlternatives(x) + "') ");
  }
  // A broad search applies only with its text filled in; an empty text adds no condition in either
  // mode.
  const bool broadKeyword = c.amplia && !c.palabra.empty();
  const bool broadName = c.amplia && !c.legislador.empty();
  if (broadKeyword) {
    const std::string condition = broadKeywordCondition(c.palabra);
    joiner.append(clauses, "WHERE " + condition + " ", " AND " + condition + " ");
  } else if (!c.palabra.empty()) {
    const std::string x = sqlLiteralText(c.palabra);
    joiner.append(clauses, "WHERE (" + keywordTests(x), " AND (" + keywordTests(x));
  }
  if (broadName) {
    const std::string condition = broadNameCondition(c.legislador);
    joiner.append(clauses, " WHERE " + condition + " ", " AND " + condition + " ");
  } else if (!c.legislador.empty()) {
    const std::string x = sqlLiteralText(c.legislador);
    joiner.append(clauses, " WHERE (nombre_presento like '%" + x + "%') ",
                  " AND (nombre_presento like '%" + x + "%') ");
  }
  if (!c.desde.empty() || !c.hasta.empty()) {
    // A missing end is replaced by the conversion's outermost date, so one date bounds the range
    // on its side only.
    const std::string_view start = c.desde.empty() ? kOpenStartDate : std::string_view(c.desde);
    const std::string_view end = c.hasta.empty() ? kOpenEndDate : std::string_view(c.hasta);
    // Returning here drops the clauses already built, so a rejected range never yields a partial
    // query.
    if (!rangeAccepted(start, end, built)) return built;
    const std::string range = "(cdate(dia_presento&'/'&mes_presento&'/'& anio_presento)BETWEEN cdate('" +
                              spacedDate(start) + "' ) AND cdate('" + spacedDate(end) + "' ))";
    joiner.append(clauses, "WHERE " + range, " AND " + range);
  }
  // Only a broad keyword brings the relevance ranking; a broad name alone keeps the folio order
  // below.
  if (broadKeyword && order == SearchOrder::Relevance) {
    built.sql = relevanceWith(c.palabra) + "SELECT " + broadSearchSource() + ".* FROM " + broadSearchSource() +
                relevanceJoin(c.palabra) + " " + clauses + relevanceOrderBy(c.palabra);
    return built;
  }
  // Either broad condition reads columns of the broad search view, so the view replaces the table
  // whenever one of them is present.
  const std::string source = broadKeyword || broadName ? broadSearchSource() : "iniciativas";
  built.sql = "SELECT * FROM " + source + " " + clauses + " ORDER BY folio, tema_general, tema_especifico";
  return built;
}

}  // namespace store
