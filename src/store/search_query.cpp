#include "store/search_query.h"

#include "platform/dates.h"
#include "platform/text.h"
#include "store/store.h"

namespace store {

namespace {

// The latest date the database's date conversion knows: the bound of an open-ended range.
constexpr const char* kOpenEndDate = "31/12/9999";

// "d/mm/yyyy" as " d / mm / yyyy": the parts at the first two slashes, a blank on each side
// of the separators.
std::string spacedDate(const std::string& text) {
  const auto first = text.find('/');
  const auto second = first == std::string::npos ? std::string::npos : text.find('/', first + 1);
  if (second == std::string::npos) return text;
  return text.substr(0, first) + " / " + text.substr(first + 1, second - first - 1) + " / " +
         text.substr(second + 1);
}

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

}  // namespace

BuiltQuery buildSearchQuery(const SearchCriteria& c) {
  BuiltQuery built;
  std::string clauses;
  ClauseJoiner joiner;

  if (c.legislatura != kAllLegislatures) {
    const std::string x = sqlLiteralText(platform::trimBlanks(c.legislatura));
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
  if (!c.palabra.empty()) {
    const std::string x = sqlLiteralText(c.palabra);
    joiner.append(clauses, "WHERE (" + keywordTests(x), " AND (" + keywordTests(x));
  }
  if (!c.legislador.empty()) {
    const std::string x = sqlLiteralText(c.legislador);
    joiner.append(clauses, " WHERE (nombre_presento like '%" + x + "%') ",
                  " AND (nombre_presento like '%" + x + "%') ");
  }
  if (!c.desde.empty()) {
    if (!platform::parseCalendarDate(c.desde)) {
      built.invalidDate = InvalidDate::Desde;
      return built;
    }
    if (!c.hasta.empty() && !platform::parseCalendarDate(c.hasta)) {
      built.invalidDate = InvalidDate::Hasta;
      return built;
    }
    const std::string start = spacedDate(c.desde);
    const std::string end = spacedDate(c.hasta.empty() ? kOpenEndDate : c.hasta);
    const std::string range = "(cdate(dia_presento&'/'&mes_presento&'/'& anio_presento)BETWEEN cdate('" +
                              start + "' ) AND cdate('" + end + "' ))";
    joiner.append(clauses, "WHERE " + range, " AND " + range);
  }
  built.sql = "SELECT * FROM iniciativas " + clauses + " ORDER BY folio, tema_general, tema_especifico";
  return built;
}

}  // namespace store
