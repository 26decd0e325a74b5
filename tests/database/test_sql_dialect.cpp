/*
 * Checks that translateJetSql turns Jet's & concatenation into || and quotes a Right or RIGHT name
 * used as a function. Quoted literals, doubled quotes, bracketed names and other words such as
 * right_col or LEFT are left as written.
 */
#include <gtest/gtest.h>

#include "database/jet/sql_dialect.h"

TEST(JetSqlTranslation, JoinsAndFunctionNamesOutsideLiterals) {
  struct Case {
    const char* jet;
    const char* sqlite;
  } cases[] = {
      {"cdate(dia_presento&'/'&mes_presento&'/'& anio_presento)",
       "cdate(dia_presento||'/'||mes_presento||'/'|| anio_presento)"},
      {"SELECT 'a & b' & x", "SELECT 'a & b' || x"},
      {"SELECT 'it''s & more' & x", "SELECT 'it''s & more' || x"},
      {"Right ((Mid([codigo],1)) , 2)", "\"Right\" ((Mid([codigo],1)) , 2)"},
      {"RIGHT(x,1) right_col", "\"RIGHT\"(x,1) right_col"},
      {"SELECT [a&b] FROM t", "SELECT [a&b] FROM t"},
      {"x LEFT JOIN y", "x LEFT JOIN y"},
      {"WHERE name = 'Right(' AND z", "WHERE name = 'Right(' AND z"},
  };
  for (const auto& c : cases) EXPECT_EQ(database::jet::translateJetSql(c.jet), c.sqlite) << c.jet;
}

// A quote with no closing partner leaves the rest of the text unchanged, & included, instead of
// translating past it.
TEST(JetSqlTranslation, UnterminatedLiteralIsCopiedAsIs) {
  EXPECT_EQ(database::jet::translateJetSql("WHERE a = 'open & more"), "WHERE a = 'open & more");
}
