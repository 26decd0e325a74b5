#pragma once
// What a walk over the table reads of an Access file whose SQLite copy is not written yet.
#include "database/access/uncopied_table.h"
#include "database/database_error.h"
#include "store/search_plan.h"
#include "store/store.h"

namespace store {

// Runs `work` (given the UncopiedTable its StoreOperation opens with) for a walk over a few
// columns of the table itself: an Access file's rows are read in place until the copy is
// written, which costs a fraction of writing the copy. Should that fail, `work` runs again from
// the copy, which says in its own words what is wrong.
template <typename Work>
auto readingRowsInPlace(Work&& work) {
  using database::access::UncopiedTable;
  try {
    return work(UncopiedTable::ReadInPlace);
  } catch (const database::QueryCancelled&) {
    throw;
  } catch (const database::DatabaseError&) {
  }
  return work(UncopiedTable::WriteCopy);
}

// The same for a walk of `plan`, which reads the copy when it goes through the full-text index.
template <typename Work>
auto readingTableOf(const SearchPlan& plan, Work&& work) {
  if (plan.source() != kTableName) return work(database::access::UncopiedTable::WriteCopy);
  return readingRowsInPlace(work);
}

}  // namespace store
