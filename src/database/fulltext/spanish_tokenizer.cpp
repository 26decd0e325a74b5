#include "database/fulltext/spanish_tokenizer.h"

#include <libstemmer.h>
#include <sqlite3.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace database::fulltext {

namespace {

fts5_api* fts5Of(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
    return nullptr;
  sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  return api;
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
  }
};

// One tokenizer: an instance of unicode61 that folds, and a stemmer of its own (a stemmer
// serves one thread at a time, as a tokenizer instance does), with the stems it made: a text's
// words are mostly words it has met before, and stemming is most of the cost of indexing.
struct Instance {
  static constexpr std::size_t kMaxKeptStems = 1 << 16;  // a few MB at most
  fts5_tokenizer inner{};
  Fts5Tokenizer* innerInstance = nullptr;
  sb_stemmer* stemmer = nullptr;
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>
      stems;  // folded word -> stem
  ~Instance() {
    if (innerInstance) inner.xDelete(innerInstance);
    if (stemmer) sb_stemmer_delete(stemmer);
  }
};

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

struct Forward {
  void* context;
  TokenCallback next;
  Instance* instance;
  int offset = 0;  // of the part of the text being read
};

// The stemmer takes the endings -ación and -ución off only with their accent, while the plural
// -aciones and -uciones carry none: a folded singular gets its accent back there, so that
// «constitucion» and «constituciones» meet as «Constitución» and «constituciones» do.
bool endsInFoldedCion(std::string_view word) {
  return word.size() >= 5 && word.substr(word.size() - 4) == "cion" &&
         (word[word.size() - 5] == 'a' || word[word.size() - 5] == 'u');
}

// The stem of a folded word; nothing when the stemmer has no memory for it.
std::optional<std::string> stemOf(sb_stemmer* stemmer, std::string_view word) {
  std::string accented;
  if (endsInFoldedCion(word)) {
    accented.assign(word.substr(0, word.size() - 1));
    accented.back() = '\xc3';
    accented += "\xb3n";
    word = accented;
  }
  const sb_symbol* stem = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()),
                                          static_cast<int>(word.size()));
  if (!stem) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(stem),
                     static_cast<std::size_t>(sb_stemmer_length(stemmer)));
}

// Passes each folded word on as its stem, made once while the instance keeps it.
int stemToken(void* data, int flags, const char* token, int size, int start, int end) {
  auto* forward = static_cast<Forward*>(data);
  Instance& instance = *forward->instance;
  const std::string_view word(token, static_cast<std::size_t>(size));
  auto known = instance.stems.find(word);
  if (known == instance.stems.end()) {
    if (instance.stems.size() >= Instance::kMaxKeptStems) instance.stems.clear();
    const auto stem = stemOf(instance.stemmer, word);
    if (!stem) return SQLITE_NOMEM;
    known = instance.stems.emplace(word, *stem).first;
  }
  return forward->next(forward->context, flags, known->second.data(),
                       static_cast<int>(known->second.size()), forward->offset + start,
                       forward->offset + end);
}

int createInstance(void* data, const char**, int, Fts5Tokenizer** out) {
  auto* api = static_cast<fts5_api*>(data);
  auto instance = std::make_unique<Instance>();
  void* innerData = nullptr;
  int rc = api->xFindTokenizer(api, "unicode61", &innerData, &instance->inner);
  if (rc != SQLITE_OK) return rc;
  const char* innerArguments[] = {"remove_diacritics", "2"};
  rc = instance->inner.xCreate(innerData, innerArguments, 2, &instance->innerInstance);
  if (rc != SQLITE_OK) return rc;
  instance->stemmer = sb_stemmer_new("spanish", "UTF_8");
  if (!instance->stemmer) return SQLITE_NOMEM;
  *out = reinterpret_cast<Fts5Tokenizer*>(instance.release());
  return SQLITE_OK;
}

void deleteInstance(Fts5Tokenizer* tokenizer) { delete reinterpret_cast<Instance*>(tokenizer); }

int tokenizeText(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int size,
                 TokenCallback callback) {
  auto* instance = reinterpret_cast<Instance*>(tokenizer);
  Forward forward{context, callback, instance};
  const std::string_view whole(text, static_cast<std::size_t>(size));
  if ((flags & FTS5_TOKENIZE_DOCUMENT) == 0 || whole.find(kTextSeparator) == whole.npos)
    return instance->inner.xTokenize(instance->innerInstance, &forward, flags, text, size,
                                     stemToken);
  // Texts joined by the separator stay apart: a run of separator tokens between them keeps a
  // phrase or a group of words close together from being found across two of them.
  std::size_t from = 0;
  while (true) {
    const std::size_t to = std::min(whole.find(kTextSeparator, from), whole.size());
    forward.offset = static_cast<int>(from);
    int rc = instance->inner.xTokenize(instance->innerInstance, &forward, flags, text + from,
                                       static_cast<int>(to - from), stemToken);
    if (rc != SQLITE_OK || to == whole.size()) return rc;
    for (int gap = 0; gap < kSeparatorTokens && rc == SQLITE_OK; ++gap)
      rc = callback(context, 0, &kTextSeparator, 1, static_cast<int>(to), static_cast<int>(to + 1));
    if (rc != SQLITE_OK) return rc;
    from = to + 1;
  }
}

int collectToken(void* data, int, const char* token, int size, int start, int end) {
  static_cast<std::vector<Token>*>(data)->push_back(
      {std::string(token, static_cast<std::size_t>(size)), start, end});
  return SQLITE_OK;
}

}  // namespace

int registerSpanishTokenizer(sqlite3* db) {
  fts5_api* api = fts5Of(db);
  if (!api) return SQLITE_ERROR;
  fts5_tokenizer tokenizer{createInstance, deleteInstance, tokenizeText};
  return api->xCreateTokenizer(api, kTokenizerName, api, &tokenizer, nullptr);
}

struct SpanishTokenizer::Api {
  fts5_tokenizer functions{};
};

SpanishTokenizer::SpanishTokenizer(sqlite3* db) {
  fts5_api* api = fts5Of(db);
  if (!api) return;
  auto functions = std::make_unique<Api>();
  void* data = nullptr;
  if (api->xFindTokenizer(api, kTokenizerName, &data, &functions->functions) != SQLITE_OK) return;
  Fts5Tokenizer* instance = nullptr;
  if (functions->functions.xCreate(data, nullptr, 0, &instance) != SQLITE_OK) return;
  api_ = functions.release();
  instance_ = instance;
}

SpanishTokenizer::~SpanishTokenizer() {
  if (instance_) api_->functions.xDelete(static_cast<Fts5Tokenizer*>(instance_));
  delete api_;
}

void SpanishTokenizer::tokenize(std::string_view text, std::vector<Token>& out) const {
  out.clear();
  if (!instance_) return;
  api_->functions.xTokenize(static_cast<Fts5Tokenizer*>(instance_), &out, FTS5_TOKENIZE_DOCUMENT,
                            text.data(), static_cast<int>(text.size()), collectToken);
}

namespace {

// A connection of this thread that only lends its tokenizer.
class PrivateTokenizer {
 public:
  PrivateTokenizer() {
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK &&
        registerSpanishTokenizer(db_) == SQLITE_OK)
      tokenizer_ = std::make_unique<SpanishTokenizer>(db_);
  }
  ~PrivateTokenizer() {
    tokenizer_.reset();
    sqlite3_close_v2(db_);
  }
  void tokenize(std::string_view text, std::vector<Token>& out) const {
    if (tokenizer_)
      tokenizer_->tokenize(text, out);
    else
      out.clear();
  }

 private:
  sqlite3* db_ = nullptr;
  std::unique_ptr<SpanishTokenizer> tokenizer_;
};

}  // namespace

std::vector<std::string> spanishStems(std::string_view text) {
  thread_local PrivateTokenizer tokenizer;
  std::vector<Token> tokens;
  tokenizer.tokenize(text, tokens);
  std::vector<std::string> stems;
  stems.reserve(tokens.size());
  for (Token& token : tokens) stems.push_back(std::move(token.stem));
  return stems;
}

}  // namespace database::fulltext
