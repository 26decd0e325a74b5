#pragma once
// The part of a text that a results list shows for a broad search: the words around the first
// one the search looks for, those words in «».
struct sqlite3;

namespace database::fulltext {

// Registers `name`(text, query) on a connection where the Spanish tokenizer is registered.
// `query` is a full-text query of the words wanted (quoted phrases, a "*" after one for a
// prefix, joined by operators): every word of its phrases is marked, so it should hold no NOT.
// `name`(text, query, 0) gives the whole text, every word looked for marked.
// Returns an SQLite result code.
int registerExcerptFunction(sqlite3* db, const char* name);

}  // namespace database::fulltext
