/*
 * Checks the SQL that store::SearchPlan builds from a SearchCriteria, comparing it with whole
 * expected strings, spacing included. It covers each criterion alone, criteria joined with AND,
 * text used as typed with its quotes doubled, the rules for the date range, very long input, and
 * how a plan's parts combine. The parts test rebuilds the filter with some criteria left out and
 * compares it with a plan built from criteria that have those fields cleared. That shows each part
 * holds exactly the condition of its own criterion. The last test checks that a broad keyword is
 * read into its own query and sets the relevance order.
 */
#include <gtest/gtest.h>

#include "store/search_plan.h"

using store::SearchCriteria;

namespace {

// Every criterion these tests use passes the plan's checks, so an invalid date here counts as a
// failure and the empty text that a refused plan returns never reaches the compared string.
std::string sqlFor(const SearchCriteria& criteria) {
  const store::SearchPlan plan(criteria);
  EXPECT_TRUE(plan.accepted());
  return plan.sql();
}

}  // namespace

// The exact strings keep the builder's spacing. Conditions after the base get a double blank
// before WHERE, while the keyword and date conditions start with a single one. Some conditions
// also end with a trailing blank before ORDER BY.
TEST(SearchQuery, EachCriterionAloneOpensTheWherePart) {
  struct Row {
    const char* name;
    SearchCriteria criteria;
    std::string sql;
  };
  // Starts from default criteria so that only the field set by the lambda restricts. The empty row
  // therefore has no WHERE at all.
  auto with = [](auto set) {
    SearchCriteria c;
    set(c);
    return c;
  };
  // The legislature " LX " is trimmed and matched as a suffix of codigo. Party and law compare one
  // value against every party column or law column, joined with OR.
  const Row rows[] = {
      {"nothing", {}, "SELECT * FROM iniciativas  ORDER BY folio, tema_general, tema_especifico"},
      {"legislature", with([](auto& c) { c.legislatura = " LX "; }),
       "SELECT * FROM iniciativas  WHERE codigo like '%LX' ORDER BY folio, "
       "tema_general, tema_especifico"},
      {"general topic", with([](auto& c) { c.temaGeneral = "Tema A"; }),
       "SELECT * FROM iniciativas  WHERE tema_general = 'Tema A' ORDER BY folio, "
       "tema_general, tema_especifico"},
      {"specific topic", with([](auto& c) { c.temaEspecifico = "Sub"; }),
       "SELECT * FROM iniciativas  WHERE tema_especifico = 'Sub' ORDER BY folio, "
       "tema_general, tema_especifico"},
      {"body", with([](auto& c) { c.instancia = "Senador"; }),
       "SELECT * FROM iniciativas  WHERE presentada_por = 'Senador' ORDER BY folio, "
       "tema_general, tema_especifico"},
      {"party", with([](auto& c) { c.partido = "Partido A"; }),
       "SELECT * FROM iniciativas  WHERE (partido_1 = 'Partido A' OR partido_2 "
       "='Partido A' OR partido_3 ='Partido A' OR partido_4 ='Partido A' OR partido_5 "
       "='Partido A')  ORDER BY folio, tema_general, tema_especifico"},
      {"law", with([](auto& c) { c.legislacion = "Decreto"; }),
       "SELECT * FROM iniciativas  WHERE ( normatividad_modificar = 'Decreto' OR "
       "LEY_SECUNDARIA_MODIFICAR1 ='Decreto' OR LEY_SECUNDARIA_MODIFICAR2 ='Decreto' "
       "OR LEY_SECUNDARIA_MODIFICAR3 ='Decreto' OR LEY_SECUNDARIA_MODIFICAR4 "
       "='Decreto' OR LEY_SECUNDARIA_MODIFICAR5 ='Decreto' OR "
       "LEY_SECUNDARIA_MODIFICAR6 ='Decreto' OR LEY_SECUNDARIA_MODIFICAR7 "
       "='Decreto')  ORDER BY folio, tema_general, tema_especifico"},
      {"keyword", with([](auto& c) { c.palabra = "voto"; }),
       "SELECT * FROM iniciativas WHERE (contenido_tematico like '%voto%' OR "
       "tema_general like '%voto%' OR tema_especifico like '%voto%' OR "
       "titulo_iniciativa like '%voto%')  ORDER BY folio, tema_general, "
       "tema_especifico"},
      {"name", with([](auto& c) { c.legislador = "Peña"; }),
       "SELECT * FROM iniciativas  WHERE (nombre_presento like '%Peña%')  ORDER BY "
       "folio, tema_general, tema_especifico"},
      {"dates", with([](auto& c) {
         // The dates are written back with " / " between the parts, so "1/01/2009" becomes '1 / 01
         // / 2009' inside cdate.
         c.desde = "1/01/2009";
         c.hasta = "31/12/2010";
       }),
       "SELECT * FROM iniciativas WHERE (cdate(dia_presento&'/'&mes_presento&'/'& "
       "anio_presento)BETWEEN cdate('1 / 01 / 2009' ) AND cdate('31 / 12 / 2010' )) "
       "ORDER BY folio, tema_general, tema_especifico"},
  };
  // The row's name goes into the failure message, so a mismatch shows which criterion broke.
  for (const Row& row : rows) EXPECT_EQ(sqlFor(row.criteria), row.sql) << row.name;
}

// Each later criterion is joined with AND in a fixed order: legislature, general topic, specific
// topic, body, party, law, keyword, name, dates. The order is the same whatever order the fields
// were set in.
TEST(SearchQuery, LaterCriteriaJoinWithTheirAndForms) {
  SearchCriteria c;
  c.legislatura = "LX";
  c.temaGeneral = "Tema A";
  EXPECT_EQ(sqlFor(c),
            "SELECT * FROM iniciativas  WHERE codigo like '%LX' AND tema_general = 'Tema "
            "A' ORDER BY folio, tema_general, tema_especifico");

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
  EXPECT_EQ(sqlFor(all),
            "SELECT * FROM iniciativas  WHERE codigo like '%LXI' AND tema_general = 'G' "
            "AND tema_especifico = 'E' AND presentada_por = 'I' AND (partido_1 = 'P' OR "
            "partido_2 ='P' OR partido_3 ='P' OR partido_4 ='P' OR partido_5 ='P') AND ( "
            "normatividad_modificar = 'L' OR LEY_SECUNDARIA_MODIFICAR1 ='L' OR "
            "LEY_SECUNDARIA_MODIFICAR2 ='L' OR LEY_SECUNDARIA_MODIFICAR3 ='L' OR "
            "LEY_SECUNDARIA_MODIFICAR4 ='L' OR LEY_SECUNDARIA_MODIFICAR5 ='L' OR "
            "LEY_SECUNDARIA_MODIFICAR6 ='L' OR LEY_SECUNDARIA_MODIFICAR7 ='L')  AND "
            "(contenido_tematico like '%k%' OR tema_general like '%k%' OR tema_especifico "
            "like '%k%' OR titulo_iniciativa like '%k%')  AND (nombre_presento like "
            "'%n%')  AND (cdate(dia_presento&'/'&mes_presento&'/'& anio_presento)BETWEEN "
            "cdate('5 / 03 / 2010' ) AND cdate('20 / 11 / 2011' )) ORDER BY folio, "
            "tema_general, tema_especifico");

  // Party and keyword keep their own trailing blanks when joined, which gives the two blanks
  // before AND and before ORDER BY.
  SearchCriteria partyFirst;
  partyFirst.partido = "P";
  partyFirst.palabra = "k";
  EXPECT_EQ(sqlFor(partyFirst),
            "SELECT * FROM iniciativas  WHERE (partido_1 = 'P' OR partido_2 ='P' OR "
            "partido_3 ='P' OR partido_4 ='P' OR partido_5 ='P')  AND (contenido_tematico "
            "like '%k%' OR tema_general like '%k%' OR tema_especifico like '%k%' OR "
            "titulo_iniciativa like '%k%')  ORDER BY folio, tema_general, tema_especifico");
}

// An empty specific topic still restricts, to tema_especifico = ''. The characters % and _ go into
// LIKE unchanged, so they still act as wildcards.
TEST(SearchQuery, ErasedListTextAndWildcardsAreUsedAsTyped) {
  SearchCriteria c;
  c.temaGeneral = "G";
  c.temaEspecifico = "";
  c.palabra = "50%_";
  EXPECT_EQ(sqlFor(c),
            "SELECT * FROM iniciativas  WHERE tema_general = 'G' AND tema_especifico = '' "
            "AND (contenido_tematico like '%50%_%' OR tema_general like '%50%_%' OR "
            "tema_especifico like '%50%_%' OR titulo_iniciativa like '%50%_%')  ORDER BY "
            "folio, tema_general, tema_especifico");
}

// A single quote inside a value is doubled, in both = and LIKE conditions, so the text ends up
// inside the SQL literal and does not close it.
TEST(SearchQuery, QuotesAreDoubledSoTextsAreSearchedLiterally) {
  SearchCriteria c;
  c.temaGeneral = "D'Artagnan";
  c.legislador = "O'Brien";
  EXPECT_EQ(sqlFor(c),
            "SELECT * FROM iniciativas  WHERE tema_general = 'D''Artagnan' AND "
            "(nombre_presento like '%O''Brien%')  ORDER BY folio, tema_general, "
            "tema_especifico");
}

// Covers the date range rules. An empty "from" becomes 1 / 01 / 0100 and an empty "to" becomes 31
// / 12 / 9999. The "from" is checked before the "to", and a reversed range is reported on the
// "from".
TEST(SearchQuery, DateRangeRules) {
  using store::InvalidDate;
  const std::string invalid = "Fecha inválida, verifique por favor";
  const std::string reversed = "La fecha inicial es posterior a la fecha final.";
  struct Row {
    const char* desde;
    const char* hasta;
    std::string sql;    // for an accepted range
    InvalidDate field;  // for a refused one
    std::string message;
  };
  // In the blank-padded row, each slash comes out with one blank on each side while the text's
  // outer blanks stay: " 2 /3/ 2009 " gives ' 2 / 3 / 2009 '. In the "abc" row both dates are bad,
  // but only Desde is flagged.
  const Row rows[] = {
      {"", "", "SELECT * FROM iniciativas  ORDER BY folio, tema_general, tema_especifico",
       InvalidDate::None, ""},
      {"5/03/2010", "",
       "SELECT * FROM iniciativas WHERE (cdate(dia_presento&'/'&mes_presento&'/'& anio"
       "_presento)BETWEEN cdate('5 / 03 / 2010' ) AND cdate('31 / 12 / 9999' )) ORDER "
       "BY folio, tema_general, tema_especifico",
       InvalidDate::None, ""},
      {"", "1/1/2009",
       "SELECT * FROM iniciativas WHERE (cdate(dia_presento&'/'&mes_presento&'/'& anio"
       "_presento)BETWEEN cdate('1 / 01 / 0100' ) AND cdate('1 / 1 / 2009' )) ORDER "
       "BY folio, tema_general, tema_especifico",
       InvalidDate::None, ""},
      {"5/03/2010", "5/03/2010",
       "SELECT * FROM iniciativas WHERE (cdate(dia_presento&'/'&mes_presento&'/'& anio"
       "_presento)BETWEEN cdate('5 / 03 / 2010' ) AND cdate('5 / 03 / 2010' )) ORDER "
       "BY folio, tema_general, tema_especifico",
       InvalidDate::None, ""},
      {"01 / 03 / 2009", " 2 /3/ 2009 ",
       "SELECT * FROM iniciativas WHERE (cdate(dia_presento&'/'&mes_presento&'/'& anio"
       "_presento)BETWEEN cdate('01 / 03 / 2009' ) AND cdate(' 2 / 3 / 2009 ' )) "
       "ORDER BY folio, tema_general, tema_especifico",
       InvalidDate::None, ""},
      {"abc", "also bad", "", InvalidDate::Desde, invalid},
      {"", "31/02/2009", "", InvalidDate::Hasta, invalid},
      {"5/03/2010", "31/02/2010", "", InvalidDate::Hasta, invalid},
      {"5/03/2010", "5/03", "", InvalidDate::Hasta, invalid},
      {"5/03/2010", "5//2010", "", InvalidDate::Hasta, invalid},
      {"6/03/2010", "5/03/2010", "", InvalidDate::Desde, reversed},
      {"1/01/2011", "31/12/2010", "", InvalidDate::Desde, reversed},
  };
  // Each row is built without sqlFor, because a refused range must yield accepted() false and an
  // empty sql() rather than a partial query.
  for (const Row& row : rows) {
    SearchCriteria c;
    c.desde = row.desde;
    c.hasta = row.hasta;
    const store::SearchPlan built(c);
    const std::string shown = std::string(row.desde) + " - " + row.hasta;
    EXPECT_EQ(built.invalidDate, row.field) << shown;
    EXPECT_EQ(built.dateMessage, row.message) << shown;
    // For example, 6/03/2010 to 5/03/2010 gives InvalidDate::Desde, the "reversed" message and no
    // SQL. The same day at both ends is accepted.
    EXPECT_EQ(built.sql(), row.field == InvalidDate::None ? row.sql : "") << shown;
  }
}

// 10,000 single quotes are each doubled, so the built SQL must hold 20,000 of them in a row.
TEST(SearchQuery, LongTextsDoNotBreakTheBuilder) {
  SearchCriteria c;
  c.palabra = std::string(10000, '\'');
  const auto sql = sqlFor(c);
  EXPECT_NE(sql.find(std::string(20000, '\'')), std::string::npos);
}

// Each criterion's condition is kept apart: leaving some out renders exactly the filter of the
// same criteria without them, so the entries' numbers and the count weigh the very conditions
// that the search's SQL text holds.
TEST(SearchPlan, ItsPartsRenderTheSameFilterAsTheCriteriaWithoutThem) {
  using store::Criterion;
  // A pointer to a data member lets one loop set or clear any text field of SearchCriteria.
  // cleared is the value that stops the field from restricting: the "all" constant of a list, or
  // empty for a typed text.
  struct Field {
    Criterion criterion;
    std::string SearchCriteria::*member;
    std::string value, cleared;
  };
  // The values include a quote and the words ORDER BY, so the comparison also covers quoting
  // inside the kept parts. Fechas sets only desde, which leaves hasta empty.
  const Field fields[] = {
      {Criterion::Legislatura, &SearchCriteria::legislatura, "LX", store::kAllLegislatures},
      {Criterion::TemaGeneral, &SearchCriteria::temaGeneral, "Tema A", store::kAllGeneralTopics},
      {Criterion::TemaEspecifico, &SearchCriteria::temaEspecifico, "Sub",
       store::kAllSpecificTopics},
      {Criterion::Instancia, &SearchCriteria::instancia, "Senador", store::kAllBodies},
      {Criterion::Partido, &SearchCriteria::partido, "O'Partido", store::kAllParties},
      {Criterion::Legislacion, &SearchCriteria::legislacion, "Decreto", store::kAllLaws},
      {Criterion::Palabra, &SearchCriteria::palabra, "x ORDER BY y", ""},
      {Criterion::Nombre, &SearchCriteria::legislador, "Peña", ""},
      {Criterion::Fechas, &SearchCriteria::desde, "1/01/2009", ""},
  };
  // The loop runs once with the narrow keyword reading and once with the broad one, since the
  // broad form builds different conditions.
  for (const bool amplia : {false, true}) {
    SearchCriteria all;
    all.amplia = amplia;
    for (const Field& field : fields) all.*field.member = field.value;
    // A broad keyword of several words weighs its fallback (all the words but one) among the
    // records the other criteria keep: one word has none.
    if (amplia) all.palabra = "reelección";
    // Every one of the nine fields restricts, so the plan must hold one part for each.
    const store::SearchPlan plan(all);
    ASSERT_EQ(plan.parts().size(), std::size(fields));
    // The whole SQL is the source, the filter and the record order, so filter() alone is what
    // filterWithout is compared against.
    EXPECT_EQ(plan.sql(), "SELECT * FROM " + plan.source() + plan.filter() + " ORDER BY " +
                              store::kRecordOrderKeys);
    // Every pair of criteria left out, the first and the last among them.
    for (std::size_t a = 0; a < std::size(fields); ++a)
      for (std::size_t b = a; b < std::size(fields); ++b) {
        // When b equals a, only one criterion is left out. That covers every single criterion as
        // well as every pair.
        SearchCriteria fewer = all;
        fewer.*fields[a].member = fields[a].cleared;
        fewer.*fields[b].member = fields[b].cleared;
        // If filterWithout gave a different string, any counts worked out from the parts would
        // weigh conditions other than those of the real search.
        EXPECT_EQ(plan.filterWithout({fields[a].criterion, fields[b].criterion}),
                  store::SearchPlan(fewer).filter())
            << amplia << ' ' << a << ' ' << b;
      }
    // Leaving out all nine criteria must give the same empty filter as default criteria with the
    // same amplia, and not a stray WHERE.
    SearchCriteria none;
    none.amplia = amplia;
    EXPECT_EQ(plan.filterWithout({Criterion::Legislatura, Criterion::TemaGeneral,
                                  Criterion::TemaEspecifico, Criterion::Instancia,
                                  Criterion::Partido, Criterion::Legislacion, Criterion::Palabra,
                                  Criterion::Nombre, Criterion::Fechas}),
              "");
    EXPECT_EQ(store::SearchPlan(none).filter(), "");
  }
}

// A broad keyword is read once into its query, which both its condition and its ranking use.
TEST(SearchPlan, ABroadKeywordIsReadOnceAndRanksTheRelevanceOrder) {
  SearchCriteria c;
  c.amplia = true;
  c.palabra = "reelección -diputados";
  // Both plans read the same broad keyword; only the second asks for SearchOrder::Relevance.
  const store::SearchPlan usual(c), ranked(c, store::SearchOrder::Relevance);
  ASSERT_TRUE(usual.broadKeyword() && usual.ranking());
  // The typed text is kept as entered. "reelección" lands among the wanted words and "-diputados"
  // among the excluded ones.
  EXPECT_EQ(usual.broadKeyword()->typed, c.palabra);
  EXPECT_NE(usual.broadKeyword()->query.wanted.find("reelección"), std::string::npos);
  EXPECT_NE(usual.broadKeyword()->query.excluded.find("diputados"), std::string::npos);
  // A ranking exists even under the usual order, but it only takes over the SQL when relevance is
  // asked for. Then its WITH part opens the query and its ORDER BY closes it.
  EXPECT_TRUE(usual.sql().ends_with(std::string(" ORDER BY ") + store::kRecordOrderKeys));
  EXPECT_TRUE(ranked.sql().starts_with(ranked.ranking()->with));
  EXPECT_TRUE(ranked.sql().ends_with(ranked.ranking()->orderBy));
  // No legislator name was typed, so there is no broad name. Default criteria have no broad
  // keyword and so no ranking.
  EXPECT_FALSE(usual.broadName());
  EXPECT_FALSE(store::SearchPlan(SearchCriteria{}).ranking());
}
