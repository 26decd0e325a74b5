// `like` over mixed ASCII, accented, case-changed, wildcard and escape cases. The expected
// answers are those of the earlier matcher, which folded both whole texts through ICU into
// code-point copies: the prepared, allocation-free matcher must answer exactly as it did, both
// through likeMatches and through SQL on a connection.
#include <gtest/gtest.h>

#include <string>

#include "database/database.h"
#include "database/jet/jet_functions.h"
#include "support/temp_database.h"

namespace {

struct LikeCase {
  const char* pattern;
  const char* text;
  char32_t escape;
  bool matches;
};

const LikeCase kCases[] = {
    // Plain ASCII: case, wildcards, anchoring.
    {"abc", "abc", 0, true},
    {"abc", "ABC", 0, true},
    {"ABC", "abc", 0, true},
    {"abc", "abcd", 0, false},
    {"abcd", "abc", 0, false},
    {"", "", 0, true},
    {"", "a", 0, false},
    {"%", "", 0, true},
    {"%%", "", 0, true},
    {"_", "", 0, false},
    {"_", "a", 0, true},
    {"__", "a", 0, false},
    {"a%", "a", 0, true},
    {"a%", "ba", 0, false},
    {"%a", "ba", 0, true},
    {"%a", "ab", 0, false},
    {"a_c", "abc", 0, true},
    {"a_c", "ac", 0, false},
    {"%LX", "443-LX", 0, true},
    {"%LX", "778-LXI", 0, false},
    {"%lx", "443-Lx", 0, true},
    {"%zzz%", "Reforma electoral", 0, false},
    {"%ELECTORAL%", "Reforma electoral del IFE", 0, true},
    {"%a%b%c%", "xxaxxbxxcxx", 0, true},
    {"%a%b%c%", "xxaxxcxxbxx", 0, false},
    {"%ab%ab%", "aabab", 0, true},
    {"%aab", "aaab", 0, true},
    {"a%%b", "ab", 0, true},
    {"%_%", "x", 0, true},
    {"%_%", "", 0, false},
    {"[a]", "[A]", 0, true},
    {"a b", "A B", 0, true},
    {"@", "`", 0, false},
    {"[", "{", 0, false},
    {"Z", "z", 0, true},
    {"^", "~", 0, false},
    {"a\tb", "A\tB", 0, true},
    {"~%", "~", 0, true},
    // Escapes, ASCII.
    {"100\\%", "100%", '\\', true},
    {"100\\%", "1000", '\\', false},
    {"a\\_c", "a_c", '\\', true},
    {"a\\_c", "abc", '\\', false},
    {"ab\\", "ab\\", '\\', true},
    {"ab\\", "ab", '\\', false},
    {"a\\\\b", "a\\b", '\\', true},
    {"aX%b", "a%b", 'X', true},
    {"ax%b", "a%b", 'X', true},
    {"aX%b", "aX%b", 'x', false},
    {"aXXb", "axb", 'x', true},
    {"a__b", "a_b", '_', true},
    {"a__b", "axb", '_', false},
    {"a%%b", "a%b", '%', true},
    {"a%%b", "axyb", '%', true},
    {"%\\%%", "50% off", '\\', true},
    {"%\\%%", "50 off", '\\', false},
    {"a\\bc", "abc", '\\', true},
    {"a\\bc", "aBc", '\\', true},
    {"%\\_", "x_", '\\', true},
    // Accented letters and other non-ASCII text.
    {"%elección%", "LA ELECCIÓN", 0, true},
    {"%eleccion%", "elección", 0, false},
    {"%lecci%", "ELECCIÓN", 0, true},
    {"%ÁRBOL", "el árbol", 0, true},
    {"_rbol", "árbol", 0, true},
    {"_rbol", "Árbol", 0, true},
    {"__rbol", "árbol", 0, false},
    {"%ñ%", "AÑO", 0, true},
    {"%n%", "año", 0, false},
    {"AÑO", "año", 0, true},
    {"%ü%", "PINGÜINO", 0, true},
    {"é", "É", 0, true},
    {"é", "e", 0, false},
    {"e", "é", 0, false},
    {"%partido%", "Partido Acción Nacional", 0, true},
    {"%acción", "PARTIDO ACCIÓN", 0, true},
    {"Straße", "STRASSE", 0, true},
    {"stra_e", "straße", 0, false},
    {"stra__e", "straße", 0, true},
    {"STRASSE", "straße", 0, true},
    {"%k%", "\u212A", 0, true},
    {"K", "\u212A", 0, true},
    {"_", "\u212A", 0, true},
    {"ΣΑΣ", "σας", 0, true},
    {"ǅ", "ǆ", 0, true},
    {"i", "İ", 0, false},
    {"i_", "İ", 0, true},
    {"ﬁ", "FI", 0, true},
    {"_", "ﬁ", 0, false},
    {"__", "ﬁ", 0, true},
    {"%€%", "100 €", 0, true},
    {"_", "€", 0, true},
    {"_", "😀", 0, true},
    {"😀%", "😀x", 0, true},
    {"%e\u0301%", "É\u0301", 0, false},
    // Escapes beside non-ASCII text.
    {"añ%", "a%", u'ñ', true},
    {"añ%", "a%", u'Ñ', true},
    {"aÑ%", "a%", u'ñ', true},
    {"ñ_", "_", u'ñ', true},
    {"straß%", "stras%", u'ß', false},
    {"a\\ñ", "añ", '\\', true},
    {"a\\ñ", "aÑ", '\\', true},
    {"%\\%ó", "5%Ó", '\\', true},
    // Malformed UTF-8 reads as replacement characters.
    {"a_c",
     "a\xff"
     "c",
     0, true},
    {"a\xff", "a\xfe", 0, true},
    {"a\xc3", "a\xc3", 0, true},
    {"%\xe2\x82", "x\xe2\x82", 0, true},
    {"abc", "ab\xff", 0, false},
    {"%", "\xff\xfe", 0, true},
    {"_", "\xc3\xa1\xff", 0, false},
    {"\xef\xbf\xbd", "\xff", 0, true},
};

// A text as an SQL literal: quotes doubled.
std::string literal(const char* text) {
  std::string out = "'";
  for (const char* c = text; *c; ++c) out += *c == '\'' ? std::string("''") : std::string(1, *c);
  return out + "'";
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  if (c < 0x800) return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

}  // namespace

TEST(LikeMatch, AnswersAsTheEarlierMatcherDid) {
  for (const LikeCase& c : kCases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ(database::jet::likeMatches(c.pattern, c.text, c.escape), c.matches);
    const database::jet::LikePattern prepared(c.pattern, c.escape);
    EXPECT_EQ(prepared.matches(c.text), c.matches);
    EXPECT_EQ(prepared.matches(c.text), c.matches);  // the reused buffers keep nothing of a call
  }
}

TEST(LikeMatch, SqlLikeAnswersTheSameRowByRow) {
  // One statement over every case: the pattern of each row differs from the last, so no
  // prepared pattern may leak from one row into the next.
  testing_support::TempFolder folder;
  std::string rows = "BEGIN; CREATE TABLE c (id INTEGER, p TEXT, t TEXT, e TEXT);";
  int id = 0;
  for (const LikeCase& c : kCases)
    rows += "INSERT INTO c VALUES (" + std::to_string(id++) + ", CAST(" + literal(c.pattern) +
            " AS BLOB), CAST(" + literal(c.text) + " AS BLOB), " +
            (c.escape ? literal(utf8(c.escape).c_str()) : std::string("NULL")) + ");";
  testing_support::writeSqlDatabase(folder.file("c.db"), rows + "COMMIT;");
  database::Connection connection;
  connection.open(folder.file("c.db"));
  const auto answers = testing_support::column(
      connection,
      "SELECT CASE WHEN e IS NULL THEN t like p ELSE t like p ESCAPE e END AS m FROM c ORDER BY id",
      "m");
  ASSERT_EQ(answers.size(), std::size(kCases));
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i], kCases[i].matches ? "1" : "0")
        << kCases[i].pattern << " / " << kCases[i].text;
  // A constant pattern, prepared once for the whole statement, against every text.
  const auto constant =
      testing_support::column(connection, "SELECT count(*) AS n FROM c WHERE t like '%ó%'", "n");
  int expected = 0;
  for (const LikeCase& c : kCases) expected += database::jet::likeMatches("%ó%", c.text, 0);
  EXPECT_EQ(constant, (std::vector<std::string>{std::to_string(expected)}));
}

TEST(LikeMatch, FoundAnywhereAnswersAsTheUnicodeFolding) {
  // "%text%" patterns are searched for in the text as it is, and folded only where a character
  // of the text folds to characters of the pattern. Every character that folds to ASCII, at
  // every place around the sixteen-byte blocks, must answer as the code-point matcher does
  // (forced by an escape character that folds to no ASCII character).
  const char* patterns[] = {"%s%", "%ss%",  "%SS%", "%st%", "%fi%",  "%ffi%", "%k%",
                            "%h%", "%i%",   "%j%",  "%n%",  "%t%",   "%w%",   "%y%",
                            "%a%", "%zzz%", "%e%",  "%@%",  "%a b%", "%ab{%", "%financiamiento%"};
  const char* pieces[] = {"",
                          "s",
                          "SS",
                          "Fi",
                          "FINANCIAMIENTO",
                          "a b",
                          "`",
                          "ß",
                          "İ",
                          "ŉ",
                          "ſ",
                          "ǰ",
                          "ẖ",
                          "ẗ",
                          "ẘ",
                          "ẙ",
                          "ẚ",
                          "ẞ",
                          "\u212A",
                          "ﬀ",
                          "ﬁ",
                          "ﬂ",
                          "ﬃ",
                          "ﬄ",
                          "ﬅ",
                          "ﬆ",
                          "sß",
                          "ſt",
                          "fﬁ",
                          "zzß",
                          "é",
                          "ó\xff",
                          "\xc3",
                          "\xe1\xba",
                          "\xef\xac",
                          "financiamient\xc3\x9f",
                          "AB[",
                          "aB{"};
  const std::string filler = "año de la elección, EN ÓRGANOS; ";
  const std::size_t cuts[] = {0, 1, 7, 14, 15, 16, 17, 31, 33};
  int compared = 0;
  for (const char* pattern : patterns) {
    const database::jet::LikePattern prepared(pattern, 0);
    const database::jet::LikePattern unicode(pattern, U'§');
    for (const char* piece : pieces)
      for (const std::size_t before : cuts)
        for (const std::size_t after : {std::size_t{0}, std::size_t{2}, std::size_t{16}}) {
          const std::string text =
              (filler + filler).substr(0, before) + piece + filler.substr(0, after);
          ASSERT_EQ(prepared.matches(text), unicode.matches(text)) << pattern << " / " << text;
          ++compared;
        }
  }
  EXPECT_EQ(compared, 21 * 38 * 9 * 3);
}

TEST(LikeMatch, FoundAnywhereWithAccentsAnswersAsWithoutItsScreen) {
  // A "%text%" that is not ASCII first screens texts for the longest ASCII run of its folded
  // text; "%%text%" means the same and is matched without the screen.
  const char* inners[] = {"reelección", "ELECCIÓN",    "año electoral", "straße", "ﬁnanciamiento",
                          "ÓRGANOS",    "\u212Aelvin", "cción",         "é",      "ñ a",
                          "niño y NIÑA"};
  const char* texts[] = {"",
                         "reelección",
                         "REELECCIÓN del año",
                         "la reeleccion",
                         "ELECCIÓN",
                         "eleccion",
                         "año electoral",
                         "AÑO ELECTORAL",
                         "ano electoral",
                         "STRASSE",
                         "strasse",
                         "Straße",
                         "financiamiento",
                         "FINANCIAMIENTO público",
                         "kelvin",
                         "KELVIN",
                         "órganos",
                         "ORGANOS",
                         "acción",
                         "ACCIÓN",
                         "cción\xff",
                         "ñ a",
                         "Ñ A",
                         "niño y niña",
                         "ni\xc3"};
  for (const char* inner : inners) {
    const database::jet::LikePattern screened("%" + std::string(inner) + "%", 0);
    const database::jet::LikePattern plain("%%" + std::string(inner) + "%", 0);
    for (const char* text : texts)
      for (const std::string& around :
           {std::string(), std::string("En 2010, la ") + std::string(20, 'x')}) {
        const std::string whole = around + text + around;
        EXPECT_EQ(screened.matches(whole), plain.matches(whole)) << inner << " / " << whole;
      }
  }
  EXPECT_TRUE(database::jet::LikePattern("%reelección%", 0).matches("LA REELECCIÓN"));
  EXPECT_FALSE(database::jet::LikePattern("%reelección%", 0).matches("la reeleccion"));
  EXPECT_TRUE(database::jet::LikePattern("%straße%", 0).matches("STRASSE"));
}

TEST(LikeMatch, ALongTextFoundThroughACharacterNearTheEndOfTheText) {
  // The needle's length at the end of the text is past the screened starts: a character there
  // that folds to the needle's characters (ß → ss, ﬃ → ffi) must still be found.
  const char* patterns[] = {"%strasse%", "%reaffirm%", "%financiamiento y strasse%"};
  const char* endings[] = {"straße",  "STRAẞE", "reaﬃrm", "financiamiento y straße",
                           "strasse", "strase"};
  int compared = 0;
  for (const char* pattern : patterns) {
    const database::jet::LikePattern prepared(pattern, 0);
    const database::jet::LikePattern unicode(pattern, U'§');
    for (const char* ending : endings)
      for (std::size_t before = 0; before <= 40; ++before) {
        const std::string text = std::string(before, 'x') + ending;
        ASSERT_EQ(prepared.matches(text), unicode.matches(text)) << pattern << " / " << text;
        ++compared;
      }
  }
  EXPECT_TRUE(database::jet::LikePattern("%strasse%", 0).matches(std::string(30, 'x') + "straße"));
  EXPECT_EQ(compared, 3 * 6 * 41);
}
