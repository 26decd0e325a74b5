// Feeds arbitrary text to the broad search's reading of the keyword and name fields: it must
// never crash, and every full-text query it writes (each term, corrected or not, and the whole)
// must be one the full-text engine accepts (typed text never reaches it as syntax); the reading
// of criteria named in the question and the excerpt answer whatever they are given.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "database/fulltext/excerpt.h"
#include "database/fulltext/spanish_tokenizer.h"
#include "store/broad_search.h"
#include "store/question.h"

namespace {

// Holds one in-memory database for every input: an FTS5 table using the Spanish tokenizer with one
// row, a prepared MATCH count and a prepared call of the excerpt function; any failure while
// setting these up aborts.
struct Engine {
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  sqlite3_stmt* excerpt = nullptr;
  Engine() {
    if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
        database::fulltext::registerSpanishTokenizer(db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "CREATE VIRTUAL TABLE t USING fts5(contenido_tematico, tema_general, "
                     "tema_especifico, titulo_iniciativa, tokenize='espanol');"
                     "INSERT INTO t VALUES ('Reforma a la Constitución', 'Candidaturas', "
                     "'candidaturas independientes', 'Que reforma el Código')",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE t MATCH ?1", -1, &query, nullptr) !=
            SQLITE_OK ||
        database::fulltext::registerExcerptFunction(db, "extracto") != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT extracto('Reforma a la Constitución y candidaturas', ?1)",
                           -1, &excerpt, nullptr) != SQLITE_OK)
      std::abort();
  }
};

// Aborts unless the engine runs the expression to a row; empty expressions are skipped.
void mustBeAccepted(Engine& engine, const std::string& expression) {
  if (expression.empty()) return;
  // Resetting first lets the statement, stepped to its row on the previous call, run again.
  sqlite3_reset(engine.query);
  sqlite3_bind_text(engine.query, 1, expression.c_str(), static_cast<int>(expression.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(engine.query) != SQLITE_ROW) std::abort();
}

store::QuestionVocabulary vocabulary() {
  store::QuestionVocabulary v;
  // Values include one with a trailing space and names whose words are also listed in commonWords.
  v.legislaturas = {"LVII", "LX ", "LXI"};
  v.partidos = {"PRI", "PT", "Nueva Alianza", "Convergencia"};
  v.instancias = {"Ejecutivo Federal", "Diputado"};
  v.legislaciones = {"Ley General del Sistema de Medios de Impugnación en Materia Electoral",
                     "Decreto"};
  v.estados = {"Aprobada en cámara de origen", "Publicada en el Diario Oficial de la Federación"};
  v.commonWords = {"convergencia", "diputado"};
  v.indexStems = {"candidat", "coalicion", "constitucion", "distrit", "reeleccion", "vot"};
  return v;
}

// Groups with phrases, articles inside them and signs, as the program's file has them.
store::Synonyms synonyms() {
  std::istringstream lines(
      "IFE = Instituto Federal Electoral = INE\n"
      "acceso a radio y televisión = tiempo aire = acceso a los medios\n"
      "voto por voto = casilla por casilla\n"
      "precandidato = pre-candidato = art. 41 constitucional\n");
  return store::Synonyms::read(lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the database, vocabulary and synonym groups are built once and shared by every
  // input.
  static Engine engine;
  static const store::QuestionVocabulary words = vocabulary();
  static const store::Synonyms groups = synonyms();
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  const store::UnderstoodQuestion understood = store::understandQuestion(typed, words);
  // Every criterion read from the question must carry at least one value and a non-empty label.
  for (const auto& criterion : understood.criteria)
    if (criterion.values.empty() || criterion.label().empty()) std::abort();
  // Only the understood words, not the raw text, go to the broad reading, together with the
  // synonym groups and the index stems.
  const store::BroadQuestion question =
      store::readBroadQuestion(understood.words, groups, &words.indexStems);
  const store::FullTextQuery& query = question.query;
  mustBeAccepted(engine, query.expression());
  // Each part of the query is checked on its own, as well as the whole expression.
  mustBeAccepted(engine, query.excluded);
  mustBeAccepted(engine, query.anyWanted());
  // The all-topics expression is only built when some term is wanted.
  if (!query.wanted.empty()) mustBeAccepted(engine, store::topicsHoldAll(query));
  for (const std::string& term : query.wantedTerms) mustBeAccepted(engine, term);
  // The raw typed text, not the parsed query, goes to the excerpt function, which must still
  // return a row.
  sqlite3_reset(engine.excerpt);
  sqlite3_bind_text(engine.excerpt, 1, typed.data(), static_cast<int>(typed.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(engine.excerpt) != SQLITE_ROW) std::abort();
  // The result is discarded; the call only has to finish without crashing for any question.
  store::broadKeywordCondition(question, "(SELECT 0)");
  return 0;
}
