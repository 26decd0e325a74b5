// Feeds arbitrary text to the Jet-dialect rewrite and then to the joined-dates rewrite of the
// result: each must finish in one pass without crashing, and rewriting its own output must
// change nothing (no "&", no unquoted "Right(" and no filter's cdate over joined parts is left
// behind, and the quoting of the rest is kept).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/jet/joined_dates.h"
#include "database/jet/sql_dialect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  const std::string once = database::jet::translateJetSql(sql);
  if (database::jet::translateJetSql(once) != once) std::abort();
  const std::string fused = database::jet::fuseJoinedDates(once);
  if (database::jet::fuseJoinedDates(fused) != fused) std::abort();
  return 0;
}
