#include <gtest/gtest.h>

#include "store/question.h"
#include "store/spelling.h"

namespace {

store::QuestionVocabulary vocabulary() {
  store::QuestionVocabulary v;
  v.legislaturas = {"LVII", "LIX", "LX ", "LXI"};
  v.partidos = {"Alternativa", "Convergencia", "Nueva Alianza", "PAN", "PRD", "PT"};
  v.instancias = {"Diputado", "Ejecutivo Federal", "Congreso Estatal"};
  v.legislaciones = {"Código Penal Federal",
                     "Ley General del Sistema de Medios de Impugnación en Materia Electoral",
                     "Ley General de Población", "Decreto"};
  v.estados = {"Aprobada en cámara de origen", "Desechada",
               "Publicada en el Diario Oficial de la Federación",
               "Pendiente en comisiones de cámara de origen"};
  v.commonWords = {"convergencia", "pan", "diputado", "decreto"};
  return v;
}

}  // namespace

// What a question names in words becomes a criterion; everything else stays a word, as typed.
TEST(Question, NamedCriteriaAreReadAndTheRestStaysWords) {
  using Kind = store::UnderstoodCriterion::Kind;
  const struct {
    const char* typed;
    std::vector<std::string> labels;
    const char* words;
  } cases[] = {
      {"coaliciones PT", {"Partido PT"}, "coaliciones"},
      {"reeleccion prd lix", {"Partido PRD", "Legislatura LIX"}, "reeleccion"},
      {"LX candidaturas", {"Legislatura LX"}, "candidaturas"},
      {"candidaturas 2007", {"Año 2007"}, "candidaturas"},
      {"topes 2005-2007 2010", {"Años 2005 a 2007"}, "topes 2010"},  // one range of years
      {"topes 2007-2005 1492", {}, "topes 2007-2005 1492"},          // no range, no year
      {"ejecutivo federal voto", {"Presentada por Ejecutivo Federal"}, "voto"},
      {"cuotas aprobadas",
       {"Estado Aprobada en cámara de origen o Publicada en el Diario Oficial de la Federación"},
       "cuotas"},
      {"financiamiento publico", {}, "financiamiento publico"},  // «público» is no status
      {"desechadas pendientes",
       {"Estado Desechada o Pendiente en comisiones de cámara de origen"},
       ""},
      {"ley general del sistema de medios de impugnacion",
       {"Legislación Ley General del Sistema de Medios de Impugnación en Materia Electoral"},
       ""},
      {"ley general de poblacion extranjero",
       {"Legislación Ley General de Población"},
       "extranjero"},
      {"ley general reeleccion", {}, "ley general reeleccion"},  // too short a start to name a law
      {"codigo penal federal PAN", {"Legislación Código Penal Federal", "Partido PAN"}, ""},
      {"pan y convergencia", {}, "pan y convergencia"},  // common words stay words
      {"Convergencia nueva alianza", {"Partido Convergencia o Nueva Alianza"}, ""},
      {"\"PT\" -PRD reelec* Diputado diputado",
       {"Presentada por Diputado"},
       "\"PT\" -PRD reelec* diputado"},
      {"", {}, ""},
  };
  for (const auto& c : cases) {
    const store::UnderstoodQuestion understood = store::understandQuestion(c.typed, vocabulary());
    std::vector<std::string> labels;
    for (const auto& criterion : understood.criteria) labels.push_back(criterion.label());
    EXPECT_EQ(labels, c.labels) << c.typed;
    EXPECT_EQ(understood.words, c.words) << c.typed;
  }
  EXPECT_EQ(store::understandQuestion("LX ", vocabulary()).criteria.front(),
            (store::UnderstoodCriterion{Kind::Legislatura, {"LX"}, "LX"}));
}

// Slips of one letter (two in a long word), a swap of neighbours counting as one; exact
// spellings and short words are never corrected, and only the closest stems are offered.
TEST(Spelling, WordsTypedWithASlipMeetTheStemsOfTheIndex) {
  EXPECT_EQ(store::editDistance(U"coalision", U"coalicion", 2), 1u);
  EXPECT_EQ(store::editDistance(U"precmapan", U"precampan", 2), 1u);  // a swap
  EXPECT_EQ(store::editDistance(U"abc", U"xyzabc", 1), 2u);           // past the limit: limit + 1
  EXPECT_EQ(store::editDistance(U"", U"ab", 5), 2u);
  const std::vector<std::string> stems = {"casill",  "coalicion", "comision",   "debat",
                                          "distrit", "president", "referendum", "vot"};
  const struct {
    const char* word;
    const char* stem;
    std::vector<std::string> corrections;
  } cases[] = {
      {"coalision",
       "coalision",
       {"coalicion"}},  // «comision», two edits away, hidden by the closer one
      {"casila", "casil", {"casill"}},
      {"refrendum", "refrendum", {"referendum"}},
      {"distritacoin", "distritacoin", {"distrit"}},  // the start of the word
      {"debtaes", "debta", {"debat"}},
      {"presidencial", "presidencial", {"president"}},  // a word of the same family
      {"coalicion", "coalicion", {}},                   // the index holds it
      {"vto", "vto", {}},                               // too short
      {"xyzxyzxyz", "xyzxyzxyz", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store::correctionsOf(c.word, c.stem, stems), c.corrections) << c.word;
}

// A value that no list entry holds meets the entries it may have meant: beginnings first, then
// the fewest edits, ignoring case and accents, at most the number asked for.
TEST(Spelling, ClosestTextsToAValueNoEntryHolds) {
  const std::vector<std::string> parties = {"PAN", "PRI",  "PRD",
                                            "PT",  "PVEM", "Convergencia por la Democracia"};
  const std::vector<std::string> legislatures = {"LVII", "LVIII", "LIX", "LX", "LXI"};
  const std::vector<std::string> topics = {"Candidaturas", "Reelección", "Fiscalización"};
  const struct {
    const char* typed;
    const std::vector<std::string>& candidates;
    std::vector<std::string> closest;
  } cases[] = {
      {"PRX", parties, {"PRI", "PRD", "PAN"}},
      {"convergencia", parties, {"Convergencia por la Democracia"}},
      {"LXX", legislatures, {"LX", "LIX", "LXI"}},
      {"FOO", legislatures, {}},
      {"reeleccion", topics, {"Reelección"}},
      {"fiscalisacion", topics, {"Fiscalización"}},
      {"", parties, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store::closestTexts(c.typed, c.candidates, 3), c.closest) << c.typed;
}
