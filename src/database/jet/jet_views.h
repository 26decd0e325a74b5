#pragma once
// Jet compares text without regard to case whatever the file declares. SQLite takes a column's
// collation from its declaration, so each table and view of the file is shadowed by a
// temporary view of the same name (unqualified names find the temporary schema first) that
// gives every column the collation NOCASE, under which the connection registers its
// case-insensitive Spanish collator. `=`, `<>`, IN, DISTINCT, UNION, GROUP BY and ORDER BY on
// those columns then follow it. Numbers keep their numeric order: a collation only applies
// between two texts.
struct sqlite3;

namespace database::jet {

// Creates the views; call before the connection is made query-only. Returns an SQLite code.
int installJetViews(sqlite3* db);

}  // namespace database::jet
