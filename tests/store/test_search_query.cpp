/*
 * Checks store::buildSearchQuery, whose result carries the SQL text and any date refusal, against
 * expected SQL put together from helpers. The helpers rebuild the repeated OR groups, so each row
 * states only the clauses that differ. The tests cover each criterion alone, the AND joining, text
 * used as typed, doubled quotes, the date rules and very long input.
 */
#include <gtest/gtest.h>

#include "store/search_query.h"

using store::SearchCriteria;

namespace {

// kBase ends with a blank and most clauses start with one, which gives the double blank before
// WHERE. The keyword and date clauses start without one.
const std::string kBase = "SELECT * FROM iniciativas ";
const std::string kOrder = " ORDER BY folio, tema_general, tema_especifico";

// A refused query comes back with empty SQL, so every test that uses this helper expects its
// criteria to be accepted.
std::string sqlFor(const SearchCriteria& criteria) {
  const auto built = store::buildSearchQuery(criteria);
  EXPECT_TRUE(built.accepted());
  return built.sql;
}

// The returned text starts after the opening parenthesis and ends with the closing one, so callers
// write " WHERE (" themselves.
std::string party(const std::string& x) {
  return "partido_1 = '" + x + "' OR partido_2 ='" + x + "' OR partido_3 ='" + x +
         "' OR partido_4 ='" + x + "' OR partido_5 ='" + x + "')";
}

// Unlike party, this helper brings its own parentheses and a trailing blank.
std::string laws(const std::string& x) {
  return "( normatividad_modificar = '" + x + "' OR LEY_SECUNDARIA_MODIFICAR1 ='" + x +
         "' OR LEY_SECUNDARIA_MODIFICAR2 ='" + x + "' OR LEY_SECUNDARIA_MODIFICAR3 ='" + x +
         "' OR LEY_SECUNDARIA_MODIFICAR4 ='" + x + "' OR LEY_SECUNDARIA_MODIFICAR5 ='" + x +
         "' OR LEY_SECUNDARIA_MODIFICAR6 ='" + x + "' OR LEY_SECUNDARIA_MODIFICAR7 ='" + x + "') ";
}

// For example, keyword("voto") gives four LIKE '%voto%' tests joined with OR, followed by a blank.
std::string keyword(const std::string& x) {
  return "(contenido_tematico like '%" + x + "%' OR tema_general like '%" + x +
         "%' OR tema_especifico like '%" + x + "%' OR titulo_iniciativa like '%" + x + "%') ";
}

// from and to are passed already in the spaced form the builder writes, for instance "1 / 01 /
// 2009".
std::string range(const std::string& from, const std::string& to) {
  return "(cdate(dia_presento&'/'&mes_presento&'/'& anio_presento)BETWEEN cdate('" + from +
         "' ) AND cdate('" + to + "' ))";
}

}  // namespace

TEST(SearchQuery, EachCriterionAloneOpensTheWherePart) {
  struct Row {
    const char* name;
    SearchCriteria criteria;
    std::string clauses;
  };
  auto with = [](auto set) {
    SearchCriteria c;
    set(c);
    return c;
  };
  // Each row states only the clauses after kBase. The "nothing" row has none, so its query is
  // kBase directly followed by kOrder.
  const Row rows[] = {
      {"nothing", {}, ""},
      {"legislature", with([](auto& c) { c.legislatura = " LX "; }), " WHERE codigo like '%LX'"},
      {"general topic", with([](auto& c) { c.temaGeneral = "Tema A"; }), " WHERE tema_general = 'Tema A'"},
      {"specific topic", with([](auto& c) { c.temaEspecifico = "Sub"; }), " WHERE tema_especifico = 'Sub'"},
      {"body", with([](auto& c) { c.instancia = "Senador"; }), " WHERE presentada_por = 'Senador'"},
      {"party", with([](auto& c) { c.partido = "Partido A"; }), " WHERE (" + party("Partido A") + " "},
      {"law", with([](auto& c) { c.legislacion = "Decreto"; }), " WHERE " + laws("Decreto")},
      {"keyword", with([](auto& c) { c.palabra = "voto"; }), "WHERE " + keyword("voto")},
      {"name", with([](auto& c) { c.legislador = "Peña"; }), " WHERE (nombre_presento like '%Peña%') "},
      {"dates", with([](auto& c) { c.desde = "1/01/2009"; c.hasta = "31/12/2010"; }),
       "WHERE " + range("1 / 01 / 2009", "31 / 12 / 2010")},
  };
  // The row's name labels a failing row.
  for (const Row& row : rows) EXPECT_EQ(sqlFor(row.criteria), kBase + row.clauses + kOrder) << row.name;
}

TEST(SearchQuery, LaterCriteriaJoinWithTheirAndForms) {
  SearchCriteria c;
  c.legislatura = "LX";
  c.temaGeneral = "Tema A";
  EXPECT_EQ(sqlFor(c), "SELECT * FROM iniciativas  WHERE codigo like '%LX' AND tema_general = 'Tema A' ORDER BY folio, tema_general, tema_especifico");

  SearchCriteria all;
  all.legislatura = "LXI";
  all.temaGeneral = "G";
  all.temaEspecifico = "E";
  all.instancia = "I";
  all.partido = "P";
  all.legislacion = "L";
  all.palabra = "k";
  all.legislador = "n";
  all.desde = "5/03/2010";
  all.hasta = "20/11/2011";
  // Clauses join in a fixed order, and each one after the first begins with " AND ".
  EXPECT_EQ(sqlFor(all), kBase + " WHERE codigo like '%LXI'" + " AND tema_general = 'G'" +
                             " AND tema_especifico = 'E'" + " AND presentada_por = 'I'" +
                             " AND (" + party("P") + " AND " + laws("L") + " AND " + keyword("k") +
                             " AND (nombre_presento like '%n%') " + " AND " +
                             range("5 / 03 / 2010", "20 / 11 / 2011") + kOrder);

  SearchCriteria partyFirst;
  partyFirst.partido = "P";
  partyFirst.palabra = "k";
  // The party group's own closing blank plus the blank before AND gives two blanks in the expected
  // text.
  EXPECT_EQ(sqlFor(partyFirst), kBase + " WHERE (" + party("P") + " " + " AND " + keyword("k") + kOrder);
}

TEST(SearchQuery, ErasedListTextAndWildcardsAreUsedAsTyped) {
  SearchCriteria c;
  c.temaGeneral = "G";
  c.temaEspecifico = "";
  c.palabra = "50%_";
  EXPECT_EQ(sqlFor(c), kBase + " WHERE tema_general = 'G' AND tema_especifico = ''" + " AND " +
                           keyword("50%_") + kOrder);
}

TEST(SearchQuery, QuotesAreDoubledSoTextsAreSearchedLiterally) {
  SearchCriteria c;
  c.temaGeneral = "D'Artagnan";
  c.legislador = "O'Brien";
  EXPECT_EQ(sqlFor(c), kBase + " WHERE tema_general = 'D''Artagnan'" +
                           " AND (nombre_presento like '%O''Brien%') " + kOrder);
}

TEST(SearchQuery, DateRangeRules) {
  using store::InvalidDate;
  const std::string invalid = "Fecha inválida, verifique por favor";
  const std::string reversed = "La fecha inicial es posterior a la fecha final.";
  struct Row {
    const char* desde;
    const char* hasta;
    std::string clauses;  // for an accepted range
    InvalidDate field;    // for a refused one
    std::string message;
  };
  // Empty bounds are filled with 1 / 01 / 0100 or 31 / 12 / 9999. An invalid date is reported
  // before an order check, and a reversed range is reported on Desde.
  const Row rows[] = {
      {"", "", "", InvalidDate::None, ""},
      {"5/03/2010", "", "WHERE " + range("5 / 03 / 2010", "31 / 12 / 9999"), InvalidDate::None, ""},
      {"", "1/1/2009", "WHERE " + range("1 / 01 / 0100", "1 / 1 / 2009"), InvalidDate::None, ""},
      {"5/03/2010", "5/03/2010", "WHERE " + range("5 / 03 / 2010", "5 / 03 / 2010"), InvalidDate::None, ""},
      {"01 / 03 / 2009", " 2 /3/ 2009 ", "WHERE " + range("01 / 03 / 2009", " 2 / 3 / 2009 "), InvalidDate::None, ""},
      {"abc", "also bad", "", InvalidDate::Desde, invalid},
      {"", "31/02/2009", "", InvalidDate::Hasta, invalid},
      {"5/03/2010", "31/02/2010", "", InvalidDate::Hasta, invalid},
      {"5/03/2010", "5/03", "", InvalidDate::Hasta, invalid},
      {"5/03/2010", "5//2010", "", InvalidDate::Hasta, invalid},
      {"6/03/2010", "5/03/2010", "", InvalidDate::Desde, reversed},
      {"1/01/2011", "31/12/2010", "", InvalidDate::Desde, reversed},
  };
  for (const Row& row : rows) {
    SearchCriteria c;
    c.desde = row.desde;
    c.hasta = row.hasta;
    const auto built = store::buildSearchQuery(c);
    const std::string shown = std::string(row.desde) + " - " + row.hasta;
    EXPECT_EQ(built.invalidDate, row.field) << shown;
    EXPECT_EQ(built.dateMessage, row.message) << shown;
    // Refused rows expect empty SQL, not kBase plus kOrder.
    EXPECT_EQ(built.sql, row.field == InvalidDate::None ? kBase + row.clauses + kOrder : "") << shown;
  }
}

// 10,000 single quotes, each doubled, must appear as a run of 20,000.
TEST(SearchQuery, LongTextsDoNotBreakTheBuilder) {
  SearchCriteria c;
  c.palabra = std::string(10000, '\'');
  const auto sql = sqlFor(c);
  EXPECT_NE(sql.find(std::string(20000, '\'')), std::string::npos);
}
