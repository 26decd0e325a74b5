#pragma once
// What a walk over the table reads of an Access file whose SQLite copy is not written yet.
#include "database/access/uncopied_table.h"
#include "database/database_error.h"
#include "store/search_plan.h"
#include "store/store.h"

namespace store {

// Runs `work` (given the UncopiedTable its StoreOperation opens with) for a walk of `plan`.
// A walk over the table itself (no full-text index) reads an Access file's rows in place until
// the copy is written, which costs a fraction of writing the copy; should that fail, `work`
// runs again from the copy, which says in its own words what is wrong. A walk through the
// index reads the copy.
template <typename Work>
auto readingTableOf(const SearchPlan& plan, Work&& work) {
  using database::access::UncopiedTable;
  if (plan.source() != kTableName) return work(UncopiedTable::WriteCopy);
  try {
    return work(UncopiedTable::ReadInPlace);
  } catch (const database::QueryCancelled&) {
    throw;
  } catch (const database::DatabaseError&) {
  }
  return work(UncopiedTable::WriteCopy);
}

}  // namespace store
