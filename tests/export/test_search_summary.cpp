/*
 * Checks the search summary and the texts that restate a search. SummaryCounter takes records one
 * at a time through add and then yields a SearchSummary whose rows count each initiative, known by
 * its code, once per value. The description functions turn SearchCriteria into a quoted command
 * line and readable lines.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "export/search_description.h"
#include "export/search_summary.h"

using exporting::CountRow;
using exporting::InitiativeRecord;
using exporting::SearchSummary;
using exporting::SummaryCounter;

namespace {

struct Rec {
  std::string codigo, legislatura, status = {}, tema = {}, anio = {};
  std::vector<std::string> parties = {};
};

// Parties fill consecutive slots from 9, one per party column.
InitiativeRecord record(const Rec& r) {
  InitiativeRecord out;
  out.values[1] = r.codigo;
  out.values[2] = r.legislatura;
  out.values[3] = r.tema;
  out.values[16] = r.anio;
  out.values[17] = r.status;
  for (std::size_t i = 0; i < r.parties.size(); ++i) out.values[9 + i] = r.parties[i];
  return out;
}

SearchSummary summarize(const std::vector<Rec>& records) {
  SummaryCounter counter;
  for (const Rec& r : records) counter.add(record(r));
  return counter.summary();
}

}  // namespace

TEST(SearchSummary, CountsEachInitiativeOnceInEachRow) {
  const SearchSummary s = summarize({
      // Two records of one initiative, topics differ; PRI in two party columns.
      {"1-LX", "LX", "Desechada", "Tema B", "2007", {"PRI", "No aplica", "PRI"}},
      {"1-LX", "LX", "Desechada", "Tema A", "2007", {"PRI", "PAN"}},
      {"2-LXI", "LXI", "Aprobada", "Tema A", "2010", {"PAN"}},
      {"3-LVIII", " LVIII ", "", "Tema A", "", {"No aplica"}},
      // The first initiative again, after others: only its new rows count.
      {"1-LX", "LX", "Desechada", "Tema C", "2007", {"PT"}},
  });
  // Three codes across five records: initiatives counts distinct codes and records counts rows.
  EXPECT_EQ(s.initiatives, 3);
  EXPECT_EQ(s.records, 5);
  // " LVIII " is trimmed, and an empty status shows as "(sin dato)".
  EXPECT_EQ(s.legislatures, (std::vector<std::string>{"LVIII", "LX", "LXI"}));
  EXPECT_EQ(s.statuses, (std::vector<std::string>{"(sin dato)", "Aprobada", "Desechada"}));
  // There is one row per legislature and one column per status. LVIII has one initiative with no
  // status, LX one Desechada and LXI one Aprobada.
  EXPECT_EQ(s.byLegislatureAndStatus,
            (std::vector<std::vector<long long>>{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}));
  EXPECT_EQ(s.byLegislature, (std::vector<long long>{1, 1, 1}));
  // PAN comes from 1-LX and 2-LXI. PRI counts once although it fills two columns of one record and
  // recurs in the next. "No aplica" names no party. PT counts because it is new for 1-LX.
  EXPECT_EQ(s.byParty, (std::vector<CountRow>{{"PAN", 2}, {"PRI", 1}, {"PT", 1}}));
  // Tema C counts for 1-LX when it returns. Party and topic rows go by count, then by value.
  EXPECT_EQ(s.byGeneralTopic, (std::vector<CountRow>{{"Tema A", 3}, {"Tema B", 1}, {"Tema C", 1}}));
  EXPECT_EQ(s.byYear, (std::vector<CountRow>{{"2007", 1}, {"2010", 1}, {"(sin dato)", 1}}));
}

TEST(SearchSummary, LegislaturesByNumberAndYearsByValue) {
  const SearchSummary s = summarize({{"1", "LXI"},
                                     {"2", "LIX"},
                                     {"3", "X"},
                                     {"4", "LVII"},
                                     {"5", "otra"},
                                     {"6", "", "", "", "999"},
                                     {"7", "LX", "", "", "2010"},
                                     {"8", "IV", "", "", "abc"}});
  // Legislatures go by numeral value: IV (4), X (10), LVII (57). Text that is no numeral follows
  // them, and a missing value comes last.
  EXPECT_EQ(s.legislatures, (std::vector<std::string>{"IV", "X", "LVII", "LIX", "LX", "LXI", "otra",
                                                      "(sin dato)"}));
  EXPECT_EQ(s.byYear.front().value, "999");
  // Years compare as numbers, so "999" precedes "2010". "abc" follows the numbers.
  EXPECT_EQ(s.byYear[1].value, "2010");
  EXPECT_EQ(s.byYear[2].value, "abc");
  EXPECT_EQ(s.byYear.back().value, "(sin dato)");
}

// However the records of many initiatives are shuffled, each counts once: the table of codes
// seen grows past its first sizes and keeps them all.
TEST(SearchSummary, ShuffledRecordsOfManyInitiatives) {
  std::vector<Rec> records;
  for (int copy = 0; copy < 3; ++copy)
    for (int k = 0; k < 5000; ++k)
      records.push_back({std::to_string(k) + "-LX",
                         k % 2 ? "LX" : "LXI",
                         "Desechada",
                         "Tema " + std::to_string(copy),
                         "2009",
                         {k % 3 ? "PRI" : "PAN"}});
  std::shuffle(records.begin(), records.end(), std::mt19937(7));
  const SearchSummary s = summarize(records);
  EXPECT_EQ(s.initiatives, 5000);
  EXPECT_EQ(s.records, 15000);
  // Odd k goes to LX and even k to LXI. Multiples of 3 from 0 to 4998 give 1667 PAN, and the other
  // 3333 are PRI, listed first.
  EXPECT_EQ(s.byLegislature, (std::vector<long long>{2500, 2500}));
  EXPECT_EQ(s.byGeneralTopic,
            (std::vector<CountRow>{{"Tema 0", 5000}, {"Tema 1", 5000}, {"Tema 2", 5000}}));
  EXPECT_EQ(s.byParty, (std::vector<CountRow>{{"PRI", 3333}, {"PAN", 1667}}));
}

TEST(SearchSummary, NoRecordsNoRows) {
  const SearchSummary s = summarize({});
  EXPECT_EQ(s.initiatives, 0);
  EXPECT_EQ(s.records, 0);
  EXPECT_TRUE(s.legislatures.empty() && s.byParty.empty() && s.byYear.empty());
}

TEST(SearchDescription, ShellQuoting) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  // Letters, digits, "-", "=", "/" and "." pass unchanged. Anything else, including empty or
  // non-ASCII text, is single-quoted, with each quote written as '\''.
  const Case cases[] = {
      {"LX", "LX"},
      {"--partido=PRI", "--partido=PRI"},
      {"/a/b.xlsx", "/a/b.xlsx"},
      {"", "''"},
      {"dos palabras", "'dos palabras'"},
      {"it's", "'it'\\''s'"},
      {"$HOME `x` \"y\" *", "'$HOME `x` \"y\" *'"},
      {"Educación", "'Educación'"},
      {"~/x", "'~/x'"},
      {"a;b|c&d", "'a;b|c&d'"},
  };
  for (const Case& c : cases) EXPECT_EQ(exporting::shellQuoted(c.text), c.quoted) << c.text;
}

TEST(SearchDescription, CommandLineNamesOnlyWhatRestricts) {
  store::SearchCriteria criteria;
  EXPECT_EQ(exporting::commandLine(criteria, "/d/base.mdb", "/r/libro.xlsx"),
            "propuestario-cli buscar --base /d/base.mdb --salida /r/libro.xlsx");
  EXPECT_EQ(exporting::criteriaSummary(criteria), "Todas las iniciativas");
  criteria.legislatura = "LX";
  criteria.temaEspecifico = "";  // a list whose text was erased still restricts
  criteria.palabra = "voto 'libre'";
  criteria.hasta = "31/12/2006";
  // Each criterion that is set becomes one --name=value word between --base and --salida, quoted
  // whole when it needs quoting.
  EXPECT_EQ(exporting::commandLine(criteria, "/d/mi base.mdb", "/r/libro.xlsx"),
            "propuestario-cli buscar --base '/d/mi base.mdb' --legislatura=LX --tema-especifico= "
            "'--palabra=voto '\\''libre'\\''' --hasta=31/12/2006 --salida /r/libro.xlsx");
  EXPECT_EQ(exporting::criteriaSummary(criteria),
            "Legislatura: LX; Tema específico: (vacío); Palabra(s) clave: voto 'libre'; Fecha "
            "final: 31/12/2006");
  const auto lines = exporting::criteriaLines(criteria);
  // All ten criteria are listed, and unset ones get a default text, while the summary names only
  // the set ones.
  ASSERT_EQ(lines.size(), 10U);
  EXPECT_EQ(lines[1],
            (std::pair<std::string, std::string>{"Tema general", "Todos los temas generales"}));
  EXPECT_EQ(lines[8], (std::pair<std::string, std::string>{"Fecha inicial", "(vacío)"}));
}

TEST(SearchDescription, ABroadSearchIsRepeatedAsOne) {
  store::SearchCriteria criteria;
  criteria.amplia = true;
  // A broad search with nothing else restricts nothing, so --amplia is left out. With a name, it
  // follows --nombre.
  EXPECT_EQ(exporting::commandLine(criteria, "/d/base.mdb", "/r/libro.xlsx"),
            "propuestario-cli buscar --base /d/base.mdb --salida /r/libro.xlsx");
  criteria.legislador = "pena";
  EXPECT_EQ(
      exporting::commandLine(criteria, "/d/base.mdb", "/r/libro.xlsx"),
      "propuestario-cli buscar --base /d/base.mdb --nombre=pena --amplia --salida /r/libro.xlsx");
  EXPECT_EQ(exporting::criteriaSummary(criteria),
            "Nombre de quien la presentó: pena; búsqueda amplia");
}
