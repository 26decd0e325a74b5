/*
 * Checks how export links come from record values: the extension a document code gets, the file a
 * law value names in each law column, the text a link shows, and which targets lie right inside
 * the program folder. The law cases go through one helper so each varies only the field its rule
 * reads.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "export/links.h"

using exporting::documentExtension;
using exporting::documentTarget;
using exporting::lawTarget;
using exporting::linkDisplayText;

namespace {

// The space and the non-ASCII letter show in every expected target that the folder is joined as
// given, without escaping.
const std::string kFolder = "/opt/Propuestario mío";
constexpr int kU = exporting::kFirstLawColumn;
constexpr int kV = kU + 1;
constexpr int kW = kU + 2;
constexpr int kAB = exporting::kLastLawColumn;
const char* kConstitucion = "Constitución Política de los Estados Unidos Mexicanos";
const char* kCofipe = "Código Federal de Instituciones y Procedimientos Electorales";

// Folio "1" and empty dates match neither the folio rule nor the dated rule, so they stay out of
// each case's way.
std::optional<std::string> law(int column, const std::string& value, const std::string& folio = "1",
                               const std::string& fecha1 = "", const std::string& fecha2 = "") {
  return lawTarget(column, {value, folio, fecha1, fecha2}, kFolder);
}

}  // namespace

TEST(DocumentRule, ExtensionByCodeAndLegislature) {
  struct Case {
    const char* codigo;
    const char* legislatura;
    const char* extension;
  };
  // Listed codes such as "443-LX" give ".pdf" whatever the legislature. A three-digit number
  // before "-LXI", with legislature exactly "LXI", gives ".docx", and the table puts the cut
  // between 640 and 641. Everything else gives ".doc", including "1234-LXI", "lxi", "LXI " and
  // "443-lx".
  const Case cases[] = {
      {"443-LX", "LX", ".pdf"},     {"443-LX", "LXI", ".pdf"},  {"447-LX", "", ".pdf"},
      {"497-LX", "LVII", ".pdf"},   {"778-LXI", "LXI", ".pdf"}, {"641-LXI", "LXI", ".docx"},
      {"999-LXI", "LXI", ".docx"},  {"640-LXI", "LXI", ".doc"}, {"641-LX", "LX", ".doc"},
      {"641-LXI", "LX", ".doc"},    {"641-LXI", "lxi", ".doc"}, {"641-LXI", "LXI ", ".doc"},
      {"1234-LXI", "LXI", ".doc"},  {"LXI-700", "LXI", ".doc"}, {"", "LXI", ".doc"},
      {"7a1-LXI", "LXI", ".doc"},   {"65-LXI", "LXI", ".doc"},  {"443-lx", "LX", ".doc"},
      {"778-LXI ", "LXI", ".docx"},  // not one of the listed codes: judged by its number
  };
  for (const auto& c : cases)
    EXPECT_EQ(documentExtension(c.codigo, c.legislatura), c.extension)
        << c.codigo << " / " << c.legislatura;
}

TEST(DocumentRule, TargetLiesInTheProgramFolder) {
  EXPECT_EQ(documentTarget(kFolder, "641-LXI", "LXI"), "/opt/Propuestario mío/641-LXI.docx");
  // An empty code is not rejected: it yields a file named only by its extension.
  EXPECT_EQ(documentTarget(kFolder, "", "LX"), "/opt/Propuestario mío/.doc");
}

TEST(LawRule, ThreeValuesNameNoLawInEveryLawColumn) {
  for (int column = kU; column <= kAB; ++column)
    for (const char* value : {"No aplica", "Ley Secundaria", "Decreto"})
      EXPECT_EQ(law(column, value, "288", "1/01/2000", "1/01/2000"), std::nullopt)
          << column << value;
  // Comparisons are exact and case-sensitive.
  EXPECT_EQ(law(kU, "no aplica"), kFolder + "/no aplica.pdf");
  // ".pdf" is appended whatever dots the value already has.
  EXPECT_EQ(law(kW, "Decreto."), kFolder + "/Decreto..pdf");
}

TEST(LawRule, DatedLawsTakeTheirColumnsDate) {
  EXPECT_EQ(law(kU, kConstitucion, "1", "05/03/2010", "x"),
            kFolder + "/" + kConstitucion + " 05/03/2010.pdf");
  // The first law column reads only fecha1, so with fecha1 empty no date is added even though
  // fecha2 is set. The loop below shows that the other columns read fecha2.
  EXPECT_EQ(law(kU, kCofipe, "1", "", "06/03/2010"), kFolder + "/" + kCofipe + ".pdf");
  for (int column = kV; column <= kAB; ++column) {
    EXPECT_EQ(law(column, kCofipe, "1", "f1", "f2"), kFolder + "/" + kCofipe + " f2.pdf");
    EXPECT_EQ(law(column, kConstitucion, "1", "f1", ""), kFolder + "/" + kConstitucion + ".pdf");
  }
  // Only these two names carry a date; any non-empty text counts as one.
  EXPECT_EQ(law(kV, "Ley General", "1", "f1", "f2"), kFolder + "/Ley General.pdf");
  // The date is not trimmed: the separating space plus the date " " give two spaces.
  EXPECT_EQ(law(kV, kCofipe, "1", "", " "), kFolder + "/" + kCofipe + "  .pdf");
}

TEST(LawRule, Folio288OnlyInColumnV) {
  const std::string premios = kFolder + "/Ley de Premios Estímulos y Recompensas Civiles.pdf";
  EXPECT_EQ(law(kV, "Ley X", "288"), premios);
  // The folio is trimmed but compared as text, so " 288 " matches and "0288" does not. An empty
  // value is still replaced.
  EXPECT_EQ(law(kV, "", " 288 "), premios);
  EXPECT_EQ(law(kV, "Ley X", "0288"), kFolder + "/Ley X.pdf");
  EXPECT_EQ(law(kU, "Ley X", "288"), kFolder + "/Ley X.pdf");
  EXPECT_EQ(law(kW, "Ley X", "288"), kFolder + "/Ley X.pdf");
  EXPECT_EQ(law(kAB, "Ley X", "288"), kFolder + "/Ley X.pdf");
  // The dated rule comes first.
  EXPECT_EQ(law(kV, kConstitucion, "288", "", "f2"), kFolder + "/" + kConstitucion + " f2.pdf");
  // In this column the dated rule reads fecha2. When fecha2 is empty it yields nothing, and the
  // folio rule takes the dated law too.
  EXPECT_EQ(law(kV, kConstitucion, "288", "f1", ""), premios);
}

TEST(LawRule, EmptyValueStillLinks) {
  EXPECT_EQ(law(kU, ""), kFolder + "/.pdf");
  EXPECT_EQ(law(kAB, ""), kFolder + "/.pdf");
}

TEST(LinkDisplay, EmptyValueShowsTheTargetsFileName) {
  EXPECT_EQ(linkDisplayText("Ley X", kFolder + "/Ley X.pdf"), "Ley X");
  // An empty value shows the target's file name instead.
  EXPECT_EQ(linkDisplayText("", kFolder + "/.pdf"), ".pdf");
  EXPECT_EQ(linkDisplayText("", kFolder + "/443-LX.pdf"), "443-LX.pdf");
}

TEST(LinkSafety, OnlyNamesRightInsideTheProgramFolderGetALink) {
  // A slash inside a date, as in "10/02/2007", puts a separator into the file name. A sibling
  // folder that shares the prefix fails as well.
  const std::pair<std::string, bool> cases[] = {
      {documentTarget(kFolder, "641-LXI", "LXI"), true},
      {*law(kU, "Ley General.de Sociedades"), true},
      {*law(kU, kConstitucion, "1", "10-02-2007"), true},
      {documentTarget(kFolder, "../../../../etc/passwd#", "LX"), false},
      {documentTarget(kFolder, "..\\..\\win.ini#", "LX"), false},
      {documentTarget(kFolder, "sub/641-LXI", "LXI"), false},
      {*law(kU, "../Ley"), false},
      {*law(kU, kConstitucion, "1", "10/02/2007"), false},
      {"/opt/Propuestario mío2/x.pdf", false},
      {"/opt/x.pdf", false},
  };
  for (const auto& [target, inside] : cases)
    EXPECT_EQ(exporting::staysInFolder(target, kFolder), inside) << target;
}
