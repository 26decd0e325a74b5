// Feeds arbitrary bytes to the Access reader: it must either copy the tables or throw
// DatabaseError, never crash, hang or read out of bounds.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>

#include "database/access/access_reader.h"
#include "database/database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
    try {
      database::access::copyAccessImage(data, size, "fuzz.mdb", db);
    } catch (const database::DatabaseError&) {
    }
  }
  sqlite3_close(db);
  return 0;
}
